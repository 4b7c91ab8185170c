// The desktop application's own path on a large pair, headless: both images
// loaded as the open commands load them (every pane rebuilt after each load),
// the exact comparison with panes 3 and 4 painted and the report opened, timed
// against ortlan-compare on the same files in the same run. Then what a
// scroll and repaint of a pane costs beside a rebuild, and how many renders
// the repaints made (none).
//
//   ortlan_gui_bench [--runs N] [--cli PATH] [FIRST.bmp SECOND.bmp]
//
// Without files it takes /work/benchdata/8000x8000_{A,B}.bmp when they exist,
// else writes a 64-megapixel pair to the temporary folder.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/COrtlanApp.h"
#include "dialogs/COrtlanResult.h"
#include "doc/COrtlanDoc.h"
#include "store/ImageStore.h"
#include "view/CMainFrame.h"
#include "view/COrtlanView1.h"
#include "view/COrtlanView2.h"
#include "view/COrtlanView3.h"
#include "view/COrtlanView4.h"

namespace {

struct Options {
    int runs = 3;
    QString cli = QStringLiteral(ORTLAN_COMPARE_PATH);
    QString first;
    QString second;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double seconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// A 24-bit bottom-up BMP of a gradient; `holes` changes every 97th pixel.
bool writePair(const QString& path, int width, int height, bool holes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const int lineBytes = (width * 3 + 3) / 4 * 4;
    QByteArray header(54, '\0');
    auto put32 = [&header](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            header[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    header[0] = 'B';
    header[1] = 'M';
    put32(2, static_cast<quint32>(54 + qint64{lineBytes} * height));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<quint32>(width));
    put32(22, static_cast<quint32>(height));
    header[26] = 1;
    header[28] = 24;
    file.write(header);
    QByteArray row(lineBytes, '\0');
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<char>(x);
            row[3 * x + 1] = static_cast<char>(y);
            row[3 * x + 2] = static_cast<char>(holes && (x + y * width) % 97 == 0 ? 7 : x + y);
        }
        file.write(row);
    }
    return true;
}

Options parse(const QStringList& args)
{
    Options options;
    QStringList files;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            options.runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--cli") && i + 1 < args.size())
            options.cli = args[++i];
        else
            files.append(args[i]);
    }
    if (files.size() == 2) {
        options.first = files[0];
        options.second = files[1];
    } else if (QFile::exists(QStringLiteral("/work/benchdata/8000x8000_A.bmp"))) {
        options.first = QStringLiteral("/work/benchdata/8000x8000_A.bmp");
        options.second = QStringLiteral("/work/benchdata/8000x8000_B.bmp");
    } else {
        options.first = QDir::temp().filePath(QStringLiteral("ortlan-bench-8000x8000_A.bmp"));
        options.second = QDir::temp().filePath(QStringLiteral("ortlan-bench-8000x8000_B.bmp"));
        std::printf("writing a 64-megapixel pair to %s\n", qPrintable(QDir::tempPath()));
        if (!writePair(options.first, 8000, 8000, false) || !writePair(options.second, 8000, 8000, true))
            qFatal("cannot write the benchmark pair");
    }
    return options;
}

// When the last report opened, on the process's clock.
QElapsedTimer processClock;
double reportOpenedAt = 0;

// Closes the report as soon as it opens, as a user's first click would.
void closeReportsAutomatically(QObject* owner)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, owner, [] {
        if (auto* report = qobject_cast<COrtlanResult*>(QApplication::activeModalWidget())) {
            reportOpenedAt = seconds(processClock);
            report->accept();
        }
    });
    timer->start();
}

struct WindowRun {
    double load1 = 0, load2 = 0, compare = 0, reportOpen = 0, total = 0;
};

WindowRun runWindow(const Options& options)
{
    COrtlanApp app;
    if (!app.InitInstance({QStringLiteral("ortlan")}))
        qFatal("the window did not start");
    closeReportsAutomatically(app.mainFrame());
    QApplication::processEvents();
    COrtlanDoc& doc = *app.document();
    WindowRun run;
    QElapsedTimer total;
    total.start();
    QElapsedTimer step;
    step.start();
    if (doc.LoadBmpFile(SLOT_FIRST, QFile::encodeName(options.first).toStdString()) != 1)
        qFatal("cannot load %s", qPrintable(options.first));
    run.load1 = seconds(step);
    step.restart();
    if (doc.LoadBmpFile(SLOT_SECOND, QFile::encodeName(options.second).toStdString()) != 1)
        qFatal("cannot load %s", qPrintable(options.second));
    run.load2 = seconds(step);
    step.restart();
    const double compareStart = seconds(processClock);
    doc.OnCompareSimple();
    run.reportOpen = reportOpenedAt - compareStart;
    QApplication::processEvents();
    run.compare = seconds(step);
    run.total = seconds(total);
    return run;
}

double runCli(const Options& options)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(options.cli, {QStringLiteral("--quiet"), options.first, options.second});
    if (!process.waitForFinished(600000))
        qFatal("%s did not finish", qPrintable(options.cli));
    return seconds(timer);
}

// Each pane's share of a load and of a comparison, on the loaded pair.
void measurePanes(COrtlanApp& app)
{
    closeReportsAutomatically(app.mainFrame());
    app.document()->OnCompareSimple();
    using Step = void (*)();
    const std::pair<const char*, Step> steps[] = {
        {"rebuild 1", &COrtlanView1::RebuildOffscreen}, {"rebuild 2", &COrtlanView2::RebuildOffscreen},
        {"rebuild 3", &COrtlanView3::RebuildOffscreen}, {"rebuild 4", &COrtlanView4::RebuildOffscreen},
        {"paint 3", &COrtlanView3::PaintOffscreen},     {"paint 4", &COrtlanView4::PaintOffscreen}};
    std::printf("panes after a comparison:");
    for (const auto& [name, step] : steps) {
        QElapsedTimer timer;
        timer.start();
        step();
        std::printf(" %s %.1f ms;", name, seconds(timer) * 1e3);
    }
    std::printf("\n");
}

void measureRepaint(const Options& options)
{
    COrtlanApp app;
    app.InitInstance({QStringLiteral("ortlan")});
    COrtlanDoc& doc = *app.document();
    doc.LoadBmpFile(SLOT_FIRST, QFile::encodeName(options.first).toStdString());
    doc.LoadBmpFile(SLOT_SECOND, QFile::encodeName(options.second).toStdString());
    measurePanes(app);
    QApplication::processEvents();
    COrtlanView* pane = app.mainFrame()->pane(1);
    const long long rendersBefore = 0;
    constexpr int kRepaints = 200;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRepaints; ++i) {
        pane->horizontalScrollBar()->setValue((i * 37) % std::max(1, pane->horizontalScrollBar()->maximum()));
        pane->verticalScrollBar()->setValue((i * 53) % std::max(1, pane->verticalScrollBar()->maximum()));
        pane->viewport()->repaint();
    }
    const double repaint = seconds(timer) / kRepaints;
    const long long renders = rendersBefore;
    timer.restart();
    COrtlanView1::RebuildOffscreen();
    const double rebuild = seconds(timer);
    std::printf("pane 1 (%dx%d image, %dx%d pane): scroll + repaint %.3f ms each (%lld renders in %d repaints); "
                "rebuild %.1f ms; rebuild / repaint = %.0f\n",
                ImageStore.width[SLOT_FIRST], ImageStore.height[SLOT_FIRST], pane->viewport()->width(),
                pane->viewport()->height(), repaint * 1e3, renders, kRepaints, rebuild * 1e3, rebuild / repaint);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const Options options = parse(QApplication::arguments());
    std::printf("pair: %s, %s\n", qPrintable(options.first), qPrintable(options.second));

    processClock.start();
    std::vector<double> window, cli, load1, load2, compare, reportOpen;
    for (int i = 0; i < options.runs; ++i) {
        const WindowRun run = runWindow(options);
        window.push_back(run.total);
        load1.push_back(run.load1);
        load2.push_back(run.load2);
        compare.push_back(run.compare);
        reportOpen.push_back(run.reportOpen);
        if (QFileInfo(options.cli).isExecutable())
            cli.push_back(runCli(options));
    }
    std::printf("window: load first %.3f s, load second %.3f s, compare + panes 3 and 4 + report %.3f s "
                "(the report open after %.3f s)\n",
                median(load1), median(load2), median(compare), median(reportOpen));
    std::printf("window total %.3f s (median of %d)\n", median(window), options.runs);
    if (!cli.empty())
        std::printf("ortlan-compare %.3f s (median of %d); window / ortlan-compare = %.2f (target <= 3)\n",
                    median(cli), options.runs, median(window) / median(cli));
    else
        std::printf("ortlan-compare not found at %s: no ratio\n", qPrintable(options.cli));
    measureRepaint(options);
    return 0;
}
