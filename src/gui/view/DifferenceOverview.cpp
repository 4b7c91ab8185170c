/*
 * Renders the comparison map once into m_picture, at a zoom that fits the widget, and repaints
 * from that image. setPyramid and resizeEvent render it anew; setVisibleRect only repaints with
 * the new frame. pictureRect centres the picture in widget coordinates, and both the frame and
 * imageAt convert through it. A null m_picture turns off the picture, the frame and the mouse
 * alike.
 */
#include "view/DifferenceOverview.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/Strings.h"
#include "render/PaneWindow.h"
#include "store/DisplaySnapshot.h"
#include "view/OffscreenCache.h"

namespace {

// A picture's rows in a QImage of Format_RGB32.
class ImageTarget final : public PixelTarget {
public:
    explicit ImageTarget(QImage& image) : m_image(image) {}
    int width() const override { return m_image.width(); }
    int height() const override { return m_image.height(); }
    uint32_t* Row(int y) override { return reinterpret_cast<uint32_t*>(m_image.scanLine(y)); }

private:
    QImage& m_image;
};

} // namespace

DifferenceOverview::DifferenceOverview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("differenceOverview"));
    setStatusTip(QString::fromUtf8(ui::kPromptOverview));
    // Qt then no longer clears the background, so paintEvent must cover the whole widget itself,
    // which its grey fill does first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void DifferenceOverview::setPyramid(std::shared_ptr<const MapPyramid> pyramid)
{
    m_pyramid = std::move(pyramid);
    renderPicture();
    update();
}

void DifferenceOverview::setVisibleRect(const QRectF& imageRect)
{
    if (imageRect == m_visible)
        return;
    m_visible = imageRect;
    update();
}

QSize DifferenceOverview::sizeHint() const
{
    return QSize(240, 240);
}

QSize DifferenceOverview::minimumSizeHint() const
{
    return QSize(80, 80);
}

QSize DifferenceOverview::deviceSize() const
{
    const qreal ratio = devicePixelRatioF();
    // Rounded down so that the picture fitted to it cannot outgrow the widget: 101 wide at a ratio
    // of 1.5 is 151.5, taken as 151.
    return QSize(static_cast<int>(std::floor(width() * ratio)), static_cast<int>(std::floor(height() * ratio)));
}

void DifferenceOverview::renderPicture()
{
    // Cleared first, so that every early return below leaves no stale picture.
    m_picture = QImage();
    // Only the map the display snapshot still names, of the pyramid's size.
    const PaneImages images{{}, {}, DisplaySnapshot.image(SLOT_MAP), m_pyramid.get()};
    if (!m_pyramid || m_pyramid->empty() || DisplaySnapshot.compared != 1 || !SnapshotSlotIsLive(SLOT_MAP) ||
        images.map.width != m_pyramid->width(0) || images.map.height != m_pyramid->height(0))
        return;
    const QSize room = deviceSize();
    m_zoom = FittingZoom(images.map.width, images.map.height, room.width(), room.height());
    const QSize size(static_cast<int>(m_zoom.deviceLength(images.map.width)),
                     static_cast<int>(m_zoom.deviceLength(images.map.height)));
    if (size.isEmpty() || size.width() > room.width() || size.height() > room.height())
        return;
    m_picture = QImage(size, QImage::Format_RGB32);
    ImageTarget target(m_picture);
    RenderPaneWindow(images, PaneWindow{PanePicture::ComparisonMap, m_zoom, 0, 0, kPaneGrey, kPaneGrey}, target);
    // Gives pictureRect the size in widget units: 300 device pixels at a ratio of 1.5 count as
    // 200.
    m_picture.setDevicePixelRatio(devicePixelRatioF());
}

QRectF DifferenceOverview::pictureRect() const
{
    if (m_picture.isNull())
        return QRectF();
    const QSizeF size = m_picture.deviceIndependentSize();
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

QPointF DifferenceOverview::imageAt(const QPointF& point) const
{
    const QRectF picture = pictureRect();
    const double scale = devicePixelRatioF() / m_zoom.factor();
    // Widget units become device pixels by the ratio, then image pixels by the zoom: at ratio 1.5
    // and factor 0.25 the scale is 6, so 10 units in from the picture's corner is image pixel 60.
    // Points on the grey margin give coordinates outside the image; nothing here clamps them.
    return (point - picture.topLeft()) * scale;
}

void DifferenceOverview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(kPaneGrey));
    if (m_picture.isNull())
        return;
    const QRectF picture = pictureRect();
    painter.drawImage(picture.topLeft(), m_picture);
    if (m_visible.isEmpty())
        return;
    // The panes' rectangle, kept within the picture so that it never vanishes
    // past an edge.
    const double scale = m_zoom.factor() / devicePixelRatioF();
    QRectF shown(picture.topLeft() + m_visible.topLeft() * scale, m_visible.size() * scale);
    shown = shown.intersected(picture);
    painter.setPen(QPen(QColor::fromRgb(kVisibleRectColour), 2));
    // Inset by half the pen's width of 2, so that the stroke stays inside the rectangle.
    painter.drawRect(shown.adjusted(1, 1, -1, -1));
}

void DifferenceOverview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    renderPicture();
}

void DifferenceOverview::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !m_picture.isNull())
        emit pointChosen(imageAt(event->position()));
}

void DifferenceOverview::mouseMoveEvent(QMouseEvent* event)
{
    // For a move, button() is always NoButton, so the buttons held down are tested instead.
    if ((event->buttons() & Qt::LeftButton) && !m_picture.isNull())
        emit pointChosen(imageAt(event->position()));
}
