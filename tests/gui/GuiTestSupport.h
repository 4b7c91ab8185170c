#pragma once
// Helpers for driving the real window in QtTest: tiny BMP files, answering
// modal dialogs as a user would, and a watchdog that fails a test instead of
// letting a forgotten dialog hang it.

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>


class COrtlanApp;
class CMainFrame;
class QFileDialog;
class QLineEdit;
class QUrl;

namespace guitest {

struct Rgb {
    uint8_t r, g, b;
};

// Writes a bottom-up 24-bit BMP of width x height into `dir` and returns its
// path; `pixel(x, y)` gives the colour of each pixel (y = 0 is the top row).
QString writeBmp(const QTemporaryDir& dir, const QString& name, int width, int height,
                 const std::function<Rgb(int x, int y)>& pixel);
// A file with the given bytes.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);

// The colour of a gradient pixel: the picture most tests load.
Rgb gradient(int x, int y);

// Calls `act` with the first modal widget of type T that becomes active, on
// a timer owned by `owner` (so a poller never outlives its test).
template <class T>
void whenModal(QObject* owner, std::function<void(T*)> act)
{
    auto* timer = new QTimer(owner);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, owner, [timer, act] {
        if (T* widget = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(widget);
        }
    });
    timer->start();
}

// Rejects every modal dialog still open after `seconds`, and remembers it.
class Watchdog {
public:
    explicit Watchdog(int seconds = 10);
    ~Watchdog();
    bool fired() const { return *m_fired; }

private:
    std::unique_ptr<QTimer> m_timer;
    std::shared_ptr<bool> m_fired;
};

// Replaces the whole text of an edit by typing, as a user would.
void typeOver(QLineEdit* edit, const QString& text);

// Makes the frame the active window again (needed after a dialog closed on
// the offscreen platform before keys reach it).
bool activate(QWidget* window);

// Types `path` into an open-file dialog's name field and accepts it.
void chooseFileInDialog(QFileDialog* dialog, const QString& path);

// Opens a popup of the menu bar by its mnemonic and chooses the item with
// the given mnemonic key.
void chooseMenuItem(QWidget* window, Qt::Key popup, Qt::Key item);

// The colour of a pixel of a widget as it paints itself.
QColor widgetPixel(QWidget* widget, int x, int y);

} // namespace guitest

class QMessageBox;

namespace guitest {

// What a message box showed.
struct SeenBox {
    QString caption;
    QString text;
    int icon = 0;
    // The cursor over the box: -1 when no override cursor was set.
    int cursorShape = -1;
};

// Answers every message box with OK for as long as `owner` lives, recording
// each in `seen`.
void collectMessageBoxes(QObject* owner, std::shared_ptr<QList<SeenBox>> seen);

} // namespace guitest

namespace guitest {

// Sends a drag of `urls` over `target` and drops it there, as the window
// system delivers them to the widget under the mouse; true when both the
// drag and the drop were accepted.
bool sendDrop(QWidget* target, const QList<QUrl>& urls, const QPoint& at = QPoint(5, 5));

// Drops local files on pane 1..4's picture and waits until they are loaded
// (the title changes).
void dropFiles(CMainFrame* frame, int pane, const QStringList& paths);

// Runs a compare item of the 比較 menu (its mnemonic) and returns the
// report's text, closing the report with OK.
QString compareWith(CMainFrame* frame, QObject* scope, Qt::Key item);

} // namespace guitest

namespace guitest {

// The application and its window for one test: started by init(), ended by
// cleanup(), with a folder for the test's files, an owner for the pollers of
// modal dialogs, and a watchdog against dialogs left open.
struct AppFixture {
    std::unique_ptr<Watchdog> watchdog;
    QObject* scope = nullptr;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<COrtlanApp> app;
    CMainFrame* frame = nullptr;

    // True when the window came up shown and active.
    bool start(QObject* test);
    // True when no dialog was left for the watchdog to close.
    bool finish();
};

} // namespace guitest
