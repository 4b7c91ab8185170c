#include "view/PanePainter.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "base/Threads.h"
#include "store/DisplaySnapshot.h"
#include "view/OffscreenCache.h"

namespace {

// Rows per strip: a strip of a wide pane stays in the cache between being
// rendered and being copied.
constexpr int kStripRows = 32;

// From this many device pixels on, a paint is shared with a second thread:
// a large pane zoomed out reads a little of every cache line of the rows it
// shows, and two threads have twice the reads in flight.
constexpr int64_t kSharedPaintPixels = int64_t{512} << 10;

// How long the painting thread waits awake for the helper's last strip.
constexpr std::chrono::microseconds kHelperSpin{2000};

// Rows of 32-bit pixels in one buffer, grown to the largest size asked for
// and never shrunk: a strip, or a whole shared paint.
class RowsTarget final : public PixelTarget {
public:
    void resize(int width, int height)
    {
        m_width = width;
        m_height = height;
        const std::size_t needed = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        if (m_pixels.size() < needed)
            m_pixels.resize(needed);
    }
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    uint32_t* Row(int y) override { return m_pixels.data() + static_cast<std::size_t>(y) * m_width; }
    // Rows [y, y + count) as an image that shares the buffer.
    QImage image(int y = 0, int count = -1)
    {
        return QImage(reinterpret_cast<uchar*>(Row(y)), m_width, count < 0 ? m_height - y : count,
                      static_cast<qsizetype>(m_width) * 4, QImage::Format_RGB32);
    }

private:
    std::vector<uint32_t> m_pixels;
    int m_width = 0;
    int m_height = 0;
};

// Rows [y, y + count) of `whole`, as a target of their own.
class RowsOf final : public PixelTarget {
public:
    RowsOf(PixelTarget& whole, int y, int count) : m_whole(whole), m_y(y), m_count(count) {}
    int width() const override { return m_whole.width(); }
    int height() const override { return m_count; }
    uint32_t* Row(int y) override { return m_whole.Row(m_y + y); }

private:
    PixelTarget& m_whole;
    int m_y;
    int m_count;
};

// One paint of `rows` device rows from `top` on, strip by strip, shared by
// the painting thread and the helper: each takes the next strip until none
// is left.
struct SharedPaint {
    PaneImages images;
    PaneWindow window;
    int64_t top = 0;
    int rows = 0;
    RowsTarget* target = nullptr;
    std::atomic<int> next{0};
    std::vector<char> byHelper; // strips the helper rendered

    int strips() const { return (rows + kStripRows - 1) / kStripRows; }

    // Renders strip k into the target.
    void render(int k)
    {
        const int y = k * kStripRows;
        const int count = std::min(kStripRows, rows - y);
        PaneWindow strip = window;
        strip.top = top + y;
        RowsOf part(*target, y, count);
        RenderPaneWindow(images, strip, part);
    }
};

// A thread that takes strips of the paint in progress, asleep between paints.
// The painting thread never waits for it to start: strips it has not taken
// the painting thread renders itself.
class PaintHelper {
public:
    PaintHelper()
    {
        try {
            m_thread = StartThreadElsewhere([this] { run(); });
        } catch (const std::system_error&) {
            // Every paint is then the painting thread's alone.
        }
    }

    ~PaintHelper()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    bool running() const { return m_thread.joinable(); }

    // Offers `paint`'s strips until ended.
    void offer(SharedPaint& paint)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_paint = &paint;
        }
        m_changed.notify_one();
    }

    // Takes the offer back, once the helper has finished the strips it took.
    void end()
    {
        SpinUntil(m_busy, false, m_never, kHelperSpin);
        std::unique_lock lock(m_mutex);
        m_paint = nullptr;
        m_changed.wait(lock, [this] { return !m_busy.load(); });
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stopping || m_paint != nullptr; });
            if (m_stopping)
                return;
            SharedPaint& paint = *m_paint;
            m_busy = true;
            lock.unlock();
            for (int k = paint.next.fetch_add(1); k < paint.strips(); k = paint.next.fetch_add(1)) {
                paint.render(k);
                paint.byHelper[static_cast<std::size_t>(k)] = 1;
            }
            lock.lock();
            // Nothing is left to take: wait for the next paint.
            m_paint = nullptr;
            m_busy = false;
            m_changed.notify_all();
        }
    }

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    SharedPaint* m_paint = nullptr;
    std::atomic<bool> m_busy{false};
    const std::atomic<bool> m_never{false};
    bool m_stopping = false;
};

// Both are used on the GUI thread only (every pane paints there).
RowsTarget& sharedStrip()
{
    static RowsTarget strip;
    return strip;
}

RowsTarget& sharedPaintTarget()
{
    static RowsTarget target;
    return target;
}

PaintHelper& paintHelper()
{
    static PaintHelper helper;
    return helper;
}

} // namespace

void PaintPaneWindow(QPainter& painter, const QRect& exposed, PanePicture picture, PaneZoom zoom,
                     const QPoint& scroll, const MapPyramid* unmatched, const ZoomedUnmatched* zoomed)
{
    if (exposed.isEmpty())
        return;
    PaneImages images = SnapshotImages();
    images.unmatched = unmatched;
    images.zoomedUnmatched = zoomed;
    PaneWindow window{picture, zoom, int64_t{scroll.x()} + exposed.left(), 0, kPaneGrey, kPaneGridPixel};

    const int64_t pixels = int64_t{exposed.width()} * exposed.height();
    if (pixels >= kSharedPaintPixels && paintHelper().running()) {
        RowsTarget& target = sharedPaintTarget();
        target.resize(exposed.width(), exposed.height());
        SharedPaint paint;
        paint.images = images;
        paint.window = window;
        paint.top = int64_t{scroll.y()} + exposed.top();
        paint.rows = exposed.height();
        paint.target = &target;
        paint.byHelper.assign(static_cast<std::size_t>(paint.strips()), 0);
        paintHelper().offer(paint);
        // This thread's strips are copied as they are done, while in the
        // cache; the helper's once it has finished them.
        const auto draw = [&](int k) {
            const int y = k * kStripRows;
            painter.drawImage(QPoint(exposed.left(), exposed.top() + y),
                              target.image(y, std::min(kStripRows, paint.rows - y)));
        };
        for (int k = paint.next.fetch_add(1); k < paint.strips(); k = paint.next.fetch_add(1)) {
            paint.render(k);
            draw(k);
        }
        paintHelper().end();
        for (int k = 0; k < paint.strips(); ++k)
            if (paint.byHelper[static_cast<std::size_t>(k)] != 0)
                draw(k);
        return;
    }

    RowsTarget& strip = sharedStrip();
    for (int y = exposed.top(); y <= exposed.bottom(); y += kStripRows) {
        strip.resize(exposed.width(), std::min(kStripRows, exposed.bottom() + 1 - y));
        window.top = int64_t{scroll.y()} + y;
        RenderPaneWindow(images, window, strip);
        painter.drawImage(QPoint(exposed.left(), y), strip.image());
    }
}
