#include "view/PanePainter.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "store/DisplaySnapshot.h"
#include "view/OffscreenCache.h"

namespace {

// Rows per strip: a strip of a wide pane stays in the cache between being
// rendered and being copied.
constexpr int kStripRows = 32;

// A strip's rows in one buffer, shared by every pane (all paint on the GUI
// thread), grown to the widest strip seen and never shrunk.
class StripTarget final : public PixelTarget {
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
    QImage image()
    {
        return QImage(reinterpret_cast<uchar*>(m_pixels.data()), m_width, m_height,
                      static_cast<qsizetype>(m_width) * 4, QImage::Format_RGB32);
    }

private:
    std::vector<uint32_t> m_pixels;
    int m_width = 0;
    int m_height = 0;
};

StripTarget& sharedStrip()
{
    static StripTarget strip;
    return strip;
}

} // namespace

void PaintPaneWindow(QPainter& painter, const QRect& exposed, PanePicture picture, PaneZoom zoom,
                     const QPoint& scroll, const MapPyramid* unmatched)
{
    if (exposed.isEmpty())
        return;
    StripTarget& strip = sharedStrip();
    PaneImages images = SnapshotImages();
    images.unmatched = unmatched;
    PaneWindow window{picture, zoom, int64_t{scroll.x()} + exposed.left(), 0, kPaneGrey, kPaneGridPixel};
    for (int y = exposed.top(); y <= exposed.bottom(); y += kStripRows) {
        strip.resize(exposed.width(), std::min(kStripRows, exposed.bottom() + 1 - y));
        window.top = int64_t{scroll.y()} + y;
        RenderPaneWindow(images, window, strip);
        painter.drawImage(QPoint(exposed.left(), y), strip.image());
    }
}
