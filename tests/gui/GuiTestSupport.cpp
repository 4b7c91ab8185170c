/*
 * Drives the application's window with synthetic keys, clicks and drops, and answers the modal
 * dialogs these bring up. An answer has to be armed before the action that opens its dialog,
 * because that action does not return until the dialog closes; the polling timers run inside the
 * dialog's own event loop. The pollers belong to an owner object and stop when it is deleted. The
 * application fixture ties this together: it starts the watchdog first, then the application, and
 * takes them down in the opposite order, reporting whether the watchdog had to step in.
 */
#include "GuiTestSupport.h"

#include <vector>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "BmpBuilder.h"
#include "app/COrtlanApp.h"
#include "dialogs/COrtlanResult.h"
#include "view/CMainFrame.h"
#include "view/COrtlanView.h"

namespace guitest {

// A failed or short write ends the whole run through qFatal, so callers can use the path
// unchecked. The bytes are flushed when the local QFile is destroyed on return.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString writeBmp(const QTemporaryDir& dir, const QString& name, int width, int height,
                 const std::function<Rgb(int, int)>& pixel)
{
    // Collected from the top row down and from left to right, with each colour turned into blue,
    // green, red order.
    std::vector<Bgr> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb c = pixel(x, y);
            pixels.push_back(Bgr{c.b, c.g, c.r});
        }
    const std::vector<uint8_t> bytes = BmpBytes(width, height, pixels);
    return writeFile(dir, name, QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
}

// The casts wrap at 256: x = 40 gives 280, stored as a red of 24. Pixel (2, 3) is 14, 15, 15.
Rgb gradient(int x, int y)
{
    return Rgb{static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 5), static_cast<uint8_t>((x + y) * 3)};
}

Watchdog::Watchdog(int seconds) : m_timer(std::make_unique<QTimer>()), m_fired(std::make_shared<bool>(false))
{
    m_timer->setInterval(seconds * 1000);
    // The timer repeats, so a tick that finds no dialog changes nothing and the next one looks
    // again. The lambda may hold the bare timer pointer because the connection ends with the
    // timer.
    QObject::connect(m_timer.get(), &QTimer::timeout, [timer = m_timer.get(), fired = m_fired] {
        // Close the top dialog now and look again soon, until none is left.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            *fired = true;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            // Dialogs can be nested, so the remaining ones go at 50 ms steps. The interval is not
            // put back: after the first catch, a later dialog is closed just as quickly.
            timer->setInterval(50);
        }
    });
    m_timer->start();
}

Watchdog::~Watchdog() = default;

// Select-all and Backspace clear the field, so an empty `text` leaves it empty. Typed keys pass
// through the field's own input handling, which setText would skip.
void typeOver(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    if (!text.isEmpty())
        QTest::keyClicks(edit, text);
}

void chooseFileInDialog(QFileDialog* dialog, const QString& path)
{
    // The whole path typed into the name field does not depend on the folder
    // the dialog shows, which it reads in the background.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // The name belongs to Qt's own file dialog; a native one has no such child. Rejecting it lets
    // the blocked caller return.
    if (name == nullptr) {
        QTest::qFail("the file dialog has no name field", __FILE__, __LINE__);
        dialog->reject();
        return;
    }
    name->setText(path);
    // QFileDialog declares accept() protected, but it is public in QDialog. The call is virtual,
    // so the file dialog's version still runs.
    static_cast<QDialog*>(dialog)->accept();
}

bool activate(QWidget* window)
{
    window->activateWindow();
    // A closed menu can still be the application's active window on the
    // offscreen platform while the frame counts as active through it.
    return QTest::qWaitForWindowActive(window) &&
           QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// If the item opens a modal dialog, the second key click returns only after that dialog closes, so
// arm whenModal before calling this.
void chooseMenuItem(QWidget* window, Qt::Key popup, Qt::Key item)
{
    QTest::keyClick(window, popup, Qt::AltModifier);
    QWidget* menu = QApplication::activePopupWidget();
    if (menu == nullptr) {
        QTest::qFail("the menu did not open", __FILE__, __LINE__);
        return;
    }
    QTest::keyClick(menu, item);
}

QColor widgetPixel(QWidget* widget, int x, int y)
{
    return widget->grab().toImage().pixelColor(x, y);
}

} // namespace guitest

#include <QAbstractButton>
#include <QCursor>
#include <QMessageBox>

namespace guitest {

// whenModal fires once, so the handler arms a new poller for each box it meets.
void collectMessageBoxes(QObject* owner, std::shared_ptr<QList<SeenBox>> seen)
{
    whenModal<QMessageBox>(owner, [owner, seen](QMessageBox* box) {
        const QCursor* cursor = QApplication::overrideCursor();
        seen->append(SeenBox{box->windowTitle(), box->text(), static_cast<int>(box->icon()),
                             cursor ? static_cast<int>(cursor->shape()) : -1});
        // Arm again before closing: the next box may follow at once.
        collectMessageBoxes(owner, seen);
        box->button(QMessageBox::Ok)->click();
    });
}

} // namespace guitest

namespace guitest {

bool sendDrop(QWidget* target, const QList<QUrl>& urls, const QPoint& at)
{
    // The events point at this data without owning it. sendEvent delivers at once, so a local
    // object lives long enough.
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

void dropFiles(CMainFrame* frame, int pane, const QStringList& paths)
{
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    // Must be read before the drop. Files that leave the title as it was would make the wait below
    // run out and fail.
    const QString before = frame->windowTitle();
    QVERIFY(sendDrop(frame->pane(pane)->viewport(), urls));
    // The files load once the drop has returned.
    QTRY_VERIFY(frame->windowTitle() != before);
}

QString compareWith(CMainFrame* frame, QObject* scope, Qt::Key item)
{
    // Stays empty if no report appears. The report is opened and closed within the menu's key
    // click, so the text is there when that returns.
    auto text = std::make_shared<QString>();
    whenModal<COrtlanResult>(scope, [text](COrtlanResult* report) {
        *text = report->resultEdit()->toPlainText();
        report->okButton()->click();
    });
    if (!activate(frame))
        return QStringLiteral("(the window did not become active)");
    chooseMenuItem(frame, Qt::Key_C, item);
    return *text;
}

} // namespace guitest

namespace guitest {

bool AppFixture::start(QObject* test)
{
    // Comes first so that a dialog shown during startup is covered too.
    watchdog = std::make_unique<Watchdog>();
    scope = new QObject(test);
    dir = std::make_unique<QTemporaryDir>();
    app = std::make_unique<COrtlanApp>();
    if (!app->InitInstance({QStringLiteral("ortlan")}))
        return false;
    frame = app->mainFrame();
    return QTest::qWaitForWindowExposed(frame) && activate(frame);
}

bool AppFixture::finish()
{
    // Ends the pollers before the application goes. The watchdog stays until last, to catch a
    // dialog shown on the way out, and its flag is read before it is destroyed.
    delete scope;
    scope = nullptr;
    app.reset();
    frame = nullptr;
    dir.reset();
    const bool fired = watchdog->fired();
    watchdog.reset();
    return !fired;
}

} // namespace guitest
