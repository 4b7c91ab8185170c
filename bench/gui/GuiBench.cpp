// The desktop application's own path on a large pair, headless, with the
// figures the window is held to:
//   - peak memory after loading both images, comparing and painting all four
//     panes with 相違一覧 and its overview shown, against the three image
//     buffers plus 96 MiB and against 700 MiB in all;
//   - from a finished load to painted panes, against the reader's own time;
//   - the first comparison after a load against the next one;
//   - from the end of the comparison to the list filled and to the first
//     次の相違 done, against 0.3 s;
//   - each pane's full repaint of 1600 x 1000 device pixels at 1/32, 1/16,
//     全体表示, 1 and 16, against 4 ms;
//   - what a file claiming a huge size costs (54 bytes claiming 1 x 715
//     million rows, and 26754 x 26754);
//   - stepping through the differences, and a step from 全体表示 that zooms
//     in on its one-pixel region, against 20 ms;
// and the whole path beside ortlan-compare on the same files.
//
//   ortlan_gui_bench [--runs N] [--cli PATH] [FIRST.bmp SECOND.bmp]
//
// Without files it takes /work/benchdata/8000x8000_{A,B}.bmp or
// /work/benchdata/pairs/8000x8000_{A,B}.bmp when they exist, else writes a
// 64-megapixel pair to the temporary folder.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <QTimer>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "app/QtPlatform.h"
#include "dialogs/COrtlanResult.h"
#include "doc/COrtlanDoc.h"
#include "store/ImageStore.h"
#include "view/CMainFrame.h"
#include "view/COrtlanView.h"
#include "view/DifferenceDock.h"
#include "view/DifferenceListModel.h"
#include "view/StaticSplitter.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
// The repaint figure's size, in device pixels.
constexpr int kRepaintWidth = 1600;
constexpr int kRepaintHeight = 1000;

struct Options {
    int runs = 3;
    QString cli = QStringLiteral(ORTLAN_COMPARE_PATH);
    QString first;
    QString second;
};

// The value that `share` of the values do not exceed (0.5: the median).
double quantile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

double median(const std::vector<double>& values)
{
    return quantile(values, 0.5);
}

double seconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// This thread's processor time in seconds: on a machine shared with other
// work, what a figure costs apart from waiting for a processor.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Peak and current resident memory of this process.
double peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0 / kMiB;
}

double currentRssMiB()
{
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / kMiB;
}

void put32(QByteArray& bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The 54 bytes of a 24-bit BMP's headers for width x height.
QByteArray bmpHeaders(int width, int height, qint64 pixelBytes)
{
    QByteArray header(54, '\0');
    header[0] = 'B';
    header[1] = 'M';
    put32(header, 2, static_cast<quint32>(54 + pixelBytes));
    put32(header, 10, 54);
    put32(header, 14, 40);
    put32(header, 18, static_cast<quint32>(width));
    put32(header, 22, static_cast<quint32>(height));
    header[26] = 1;
    header[28] = 24;
    return header;
}

// A 24-bit bottom-up BMP of a gradient; `holes` changes every 97th pixel.
bool writePair(const QString& path, int width, int height, bool holes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const int lineBytes = (width * 3 + 3) / 4 * 4;
    file.write(bmpHeaders(width, height, qint64{lineBytes} * height));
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

// Where the benchmark generator's 64-megapixel pair lies, if anywhere.
QString sharedPairFolder()
{
    for (const char* folder : {"/work/benchdata", "/work/benchdata/pairs"})
        if (QFile::exists(QString::fromLatin1(folder) + QStringLiteral("/8000x8000_A.bmp")))
            return QString::fromLatin1(folder);
    return QString();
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
    } else if (const QString folder = sharedPairFolder(); !folder.isEmpty()) {
        options.first = folder + QStringLiteral("/8000x8000_A.bmp");
        options.second = folder + QStringLiteral("/8000x8000_B.bmp");
    } else {
        options.first = QDir::temp().filePath(QStringLiteral("ortlan-bench-8000x8000_A.bmp"));
        options.second = QDir::temp().filePath(QStringLiteral("ortlan-bench-8000x8000_B.bmp"));
        std::printf("writing a 64-megapixel pair to %s\n", qPrintable(QDir::tempPath()));
        if (!writePair(options.first, 8000, 8000, false) || !writePair(options.second, 8000, 8000, true))
            qFatal("cannot write the benchmark pair");
    }
    return options;
}

// The panes as the document refreshes them, with the moment the after-load
// sequence first reached them: the end of the reader's own work.
class TimedPanes final : public PaneRefresh {
public:
    explicit TimedPanes(QtPlatform& platform) : m_platform(platform) { m_clock.start(); }
    void rebuildOffscreen(int pane) override
    {
        if (pane == 1)
            readerDone = seconds(m_clock);
        m_platform.rebuildOffscreen(pane);
    }
    void paintOffscreen(int pane) override { m_platform.paintOffscreen(pane); }
    void updateAllViews() override
    {
        m_platform.updateAllViews();
        viewsUpdated = seconds(m_clock);
    }
    double now() const { return seconds(m_clock); }

    double readerDone = 0;
    // The end of the last after-comparison sequence before the report.
    double viewsUpdated = 0;

private:
    QtPlatform& m_platform;
    QElapsedTimer m_clock;
};

// The window as the application assembles it, with its panes timed, at a
// size where every pane shows at least 1600 x 1000 device pixels.
struct Window {
    QtPlatform platform;
    TimedPanes panes{platform};
    COrtlanDoc document{platform, &panes};
    CMainFrame frame{document};

    Window()
    {
        platform.attachFrame(&frame);
        frame.resize(2 * kRepaintWidth + 200, 2 * kRepaintHeight + 300);
        frame.show();
        frame.splitter()->moveColumnBar(frame.width() / 2);
        frame.splitter()->moveRowBar(frame.splitter()->height() / 2);
        closeReportsAutomatically();
        QApplication::processEvents();
    }

    // Loads a file and returns the reader's own time and the time from its
    // end to all four panes painted.
    std::pair<double, double> load(int slot, const QString& path)
    {
        const double start = panes.now();
        if (document.LoadBmpFile(slot, QFile::encodeName(path).toStdString()) != 1)
            qFatal("cannot load %s", qPrintable(path));
        repaintAll();
        return {panes.readerDone - start, panes.now() - panes.readerDone};
    }

    // Paints what the document asked to repaint, at once, as the event loop
    // does when the window's next frame is due.
    void repaintAll()
    {
        QEvent request(QEvent::UpdateRequest);
        QApplication::sendEvent(&frame, &request);
    }

    // A comparison with its report, the lower panes painted.
    double compare()
    {
        const double start = panes.now();
        document.OnCompareSimple();
        repaintAll();
        return panes.now() - start;
    }

    // Closes each report as soon as it is shown, as a user's first click would.
    void closeReportsAutomatically()
    {
        class ReportCloser final : public QObject {
        public:
            using QObject::QObject;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Show)
                    if (auto* report = qobject_cast<COrtlanResult*>(watched))
                        QTimer::singleShot(0, report, &QDialog::accept);
                return false;
            }
        };
        qApp->installEventFilter(new ReportCloser(&frame));
    }
};

struct Run {
    double read1 = 0, read2 = 0, paint1 = 0, paint2 = 0, firstCompare = 0, nextCompare = 0, total = 0;
    // From the end of the comparison (before its report) to the list filled
    // and to the first step done.
    double listFilled = 0, firstStep = 0;
};

// Waits for 相違一覧 to list the regions of the last comparison and returns
// when that happened on the panes' clock.
double waitForTheList(Window& window)
{
    const DifferenceListModel* model = window.frame.differenceDock()->model();
    while (model->rowCount() == 0)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return window.panes.now();
}

void reportMemory()
{
    double buffers = 0;
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        buffers += static_cast<double>(ImageStore.blockBytes[slot]) / kMiB;
    const double peak = peakRssMiB();
    std::printf("memory: peak RSS after loading both, comparing and painting all four panes with 相違一覧 and its "
                "overview shown %.1f MiB (target <= 700); the three image buffers %.1f MiB; peak - buffers = %.1f MiB "
                "(the map's pyramid and the list of regions included; target <= 96 without them)\n",
                peak, buffers, peak - buffers);
}

// Both loads and two comparisons with 相違一覧 shown, as a user walking the
// differences would have it, the first comparison followed by its first step.
Run runWindow(const Options& options, bool withMemory)
{
    Window window;
    window.frame.ShowDifferenceList(true);
    QApplication::processEvents();
    Run run;
    QElapsedTimer total;
    total.start();
    std::tie(run.read1, run.paint1) = window.load(SLOT_FIRST, options.first);
    std::tie(run.read2, run.paint2) = window.load(SLOT_SECOND, options.second);
    run.firstCompare = window.compare();
    run.total = seconds(total);
    const double compared = window.panes.viewsUpdated;
    run.listFilled = waitForTheList(window) - compared;
    window.frame.StepDifference(true);
    window.repaintAll();
    run.firstStep = window.panes.now() - compared;
    if (withMemory)
        reportMemory();
    run.nextCompare = window.compare();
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

// Zooms in or out by powers of two to 2^log2.
void setZoomLog2(CMainFrame& frame, int log2)
{
    frame.ZoomActualSize();
    while (frame.zoom().log2 < log2)
        frame.ZoomIn();
    while (frame.zoom().log2 > log2)
        frame.ZoomOut();
}

// Each pane's repaint of 1600 x 1000 device pixels at a zoom, scrolled to
// places spread over the picture (the scroll bars repaint too): the median,
// what 9 in 10 stay within, and the slowest.
void measureRepaints(const Options& options)
{
    Window window;
    window.load(SLOT_FIRST, options.first);
    window.load(SLOT_SECOND, options.second);
    window.compare();
    constexpr int kRepaints = 60;
    const QRect area(0, 0, kRepaintWidth, kRepaintHeight);
    // The powers of two, and 全体表示 between them.
    for (const std::optional<int> log2 : {std::optional<int>(-5), std::optional<int>(-4), std::optional<int>(),
                                          std::optional<int>(0), std::optional<int>(4)}) {
        if (log2)
            setZoomLog2(window.frame, *log2);
        else
            window.frame.ZoomToFit();
        std::printf("repaint of %dx%d device pixels at %s:", kRepaintWidth, kRepaintHeight,
                    qPrintable(window.frame.zoomPane()->text()));
        for (int n = 1; n <= 4; ++n) {
            COrtlanView* pane = window.frame.pane(n);
            if (pane->viewportDeviceSize().width() < kRepaintWidth ||
                pane->viewportDeviceSize().height() < kRepaintHeight)
                qFatal("pane %d (%dx%d device pixels) is smaller than the repaint", n,
                       pane->viewportDeviceSize().width(), pane->viewportDeviceSize().height());
            std::vector<double> times, processor;
            // The first rounds warm the caches and are not counted.
            for (int i = -5; i < kRepaints; ++i) {
                QScrollBar* h = pane->horizontalScrollBar();
                QScrollBar* v = pane->verticalScrollBar();
                h->setValue(static_cast<int>(int64_t{h->maximum()} * ((i * 37) % kRepaints) / kRepaints));
                v->setValue(static_cast<int>(int64_t{v->maximum()} * ((i * 53) % kRepaints) / kRepaints));
                QElapsedTimer timer;
                timer.start();
                const double started = threadSeconds();
                pane->viewport()->repaint(area);
                if (i >= 0) {
                    times.push_back(seconds(timer) * 1e3);
                    processor.push_back((threadSeconds() - started) * 1e3);
                }
            }
            std::printf(" pane %d %.2f ms (9 in 10 within %.2f; processor %.2f);", n, median(times),
                        quantile(times, 0.9), median(processor));
        }
        std::printf(" target <= 4 ms\n");
    }
}

// 次の相違 on the compared pair: the first step finds every region of the
// map, the next ones only move the panes.
void measureDifferenceSteps(const Options& options)
{
    Window window;
    window.load(SLOT_FIRST, options.first);
    window.load(SLOT_SECOND, options.second);
    window.compare();
    window.frame.SetZoomToDifferences(false);
    QElapsedTimer timer;
    timer.start();
    window.frame.StepDifference(true);
    window.repaintAll();
    const double first = seconds(timer);
    constexpr int kSteps = 50;
    timer.restart();
    for (int i = 0; i < kSteps; ++i) {
        window.frame.StepDifference(true);
        window.repaintAll();
    }
    std::printf("次の相違: first step right after the comparison %.3f s, each next step with the panes painted "
                "%.2f ms; %s\n",
                first, seconds(timer) * 1e3 / kSteps, qPrintable(window.frame.messagePane()->text()));

    // From 全体表示 a step zooms in on its region (one pixel, mostly) and
    // frames it, the panes painted; 大きい順 takes the largest first.
    window.frame.SetZoomToDifferences(true);
    for (bool largestFirst : {false, true}) {
        window.frame.SetLargestFirst(largestFirst);
        std::vector<double> times, processor;
        for (int i = 0; i < kSteps; ++i) {
            window.frame.ZoomToFit();
            window.repaintAll();
            timer.restart();
            const double started = threadSeconds();
            window.frame.StepDifference(true);
            window.repaintAll();
            times.push_back(seconds(timer) * 1e3);
            processor.push_back((threadSeconds() - started) * 1e3);
        }
        std::printf("a step from 全体表示 with its zoom%s: %.2f ms (9 in 10 within %.2f; processor %.2f) to %s; "
                    "%s; target <= 20 ms\n",
                    largestFirst ? ", 大きい順" : "", median(times), quantile(times, 0.9), median(processor),
                    qPrintable(window.frame.zoomPane()->text()), qPrintable(window.frame.messagePane()->text()));
    }
}

// A file of 54 bytes claiming a size the reader allows: what loading it and
// painting its pane at 1:1 and whole costs.
void measureClaimedSize(int width, int height)
{
    const QString path = QDir::temp().filePath(QStringLiteral("ortlan-bench-claim-%1x%2.bmp").arg(width).arg(height));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        file.write(bmpHeaders(width, height, 0));
    }
    {
        Window window;
        const double before = currentRssMiB();
        QElapsedTimer timer;
        timer.start();
        window.load(SLOT_FIRST, path);
        window.frame.ZoomToFit();
        window.repaintAll();
        const double buffer = static_cast<double>(ImageStore.blockBytes[SLOT_FIRST]) / kMiB;
        std::printf("a 54-byte file claiming %d x %d: load, paint at 1:1 and whole (%s) %.3f s; "
                    "resident memory grew by %.1f MiB (its buffer %.1f MiB, mostly never touched)\n",
                    width, height, qPrintable(window.frame.zoomPane()->text()), seconds(timer),
                    currentRssMiB() - before, buffer);
    }
    QFile::remove(path);
}

// Headless, on a screen large enough for four panes of 1600 x 1000 device
// pixels (the offscreen platform's own screen is 800 x 600).
void useLargeOffscreenScreen()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    const QString config = QDir::temp().filePath(QStringLiteral("ortlan-bench-offscreen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(config));
    file.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 3840, "height": 2560,)"
               R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
}

} // namespace

int main(int argc, char* argv[])
{
    useLargeOffscreenScreen();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication application(argc, argv);
    const Options options = parse(QApplication::arguments());
    std::printf("pair: %s, %s\n", qPrintable(options.first), qPrintable(options.second));

    std::vector<double> total, cli, read1, read2, paint1, paint2, firstCompare, nextCompare, listFilled, firstStep;
    for (int i = 0; i < options.runs; ++i) {
        const Run run = runWindow(options, i == 0);
        total.push_back(run.total);
        read1.push_back(run.read1);
        read2.push_back(run.read2);
        paint1.push_back(run.paint1);
        paint2.push_back(run.paint2);
        firstCompare.push_back(run.firstCompare);
        nextCompare.push_back(run.nextCompare);
        listFilled.push_back(run.listFilled);
        firstStep.push_back(run.firstStep);
        if (QFileInfo(options.cli).isExecutable())
            cli.push_back(runCli(options));
    }
    std::printf("loads (medians of %d): reader %.3f s and %.3f s; then to all four panes painted %.1f ms and "
                "%.1f ms = %.1f %% and %.1f %% of the reader's time (target <= 10 %%)\n",
                options.runs, median(read1), median(read2), median(paint1) * 1e3, median(paint2) * 1e3,
                100 * median(paint1) / median(read1), 100 * median(paint2) / median(read2));
    std::printf("comparison with report and lower panes painted: first after the loads %.3f s, next %.3f s, "
                "first / next = %.2f (target <= 1.2)\n",
                median(firstCompare), median(nextCompare), median(firstCompare) / median(nextCompare));
    std::printf("from the end of the comparison (before its report): 相違一覧 filled %.3f s, first 次の相違 done "
                "%.3f s (target <= 0.3 s)\n",
                median(listFilled), median(firstStep));
    std::printf("window: both loads, comparison, panes %.3f s", median(total));
    if (!cli.empty())
        std::printf("; ortlan-compare %.3f s; window / ortlan-compare = %.2f\n", median(cli),
                    median(total) / median(cli));
    else
        std::printf("; ortlan-compare not found at %s\n", qPrintable(options.cli));
    measureRepaints(options);
    measureDifferenceSteps(options);
    measureClaimedSize(1, 715000000);
    measureClaimedSize(26754, 26754);
    return 0;
}
