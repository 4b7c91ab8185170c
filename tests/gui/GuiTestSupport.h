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

#include "store/PixelAllocator.h"

class COrtlanApp;
class CMainFrame;
class QFileDialog;
class QLineEdit;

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

// Refuses the pixel blocks `fails(bytes)` picks, for the life of the object;
// the others come from the system allocator.
class FailingPixelAllocator final : public PixelAllocator {
public:
    explicit FailingPixelAllocator(std::function<bool(std::size_t bytes)> fails);
    ~FailingPixelAllocator() override;
    FailingPixelAllocator(const FailingPixelAllocator&) = delete;
    FailingPixelAllocator& operator=(const FailingPixelAllocator&) = delete;
    uint8_t* allocate(std::size_t bytes) override;
    void release(uint8_t* block, std::size_t bytes) override;

private:
    std::function<bool(std::size_t)> m_fails;
};

} // namespace guitest
