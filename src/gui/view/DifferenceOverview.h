#pragma once
// The overview above the 相違一覧 list: the whole comparison map fitted to
// the widget, every unmatched pixel kept visible as in the zoomed-out map
// pane, with the rectangle the panes show; a click or a drag asks for the
// panes to be centred on the image point under the mouse.

#include <QImage>
#include <QRectF>
#include <QWidget>

#include <memory>

#include "analysis/MapPyramid.h"
#include "render/PaneZoom.h"

class DifferenceOverview final : public QWidget {
    Q_OBJECT
public:
    explicit DifferenceOverview(QWidget* parent = nullptr);

    // The pyramid of the compared map (null: nothing to show). The map is
    // drawn from the display snapshot while it is still the store's.
    void setPyramid(std::shared_ptr<const MapPyramid> pyramid);
    // The image rectangle the panes show, in image pixels.
    void setVisibleRect(const QRectF& imageRect);
    QRectF visibleRect() const { return m_visible; }
    // Where the map's picture lies in the widget, in its own coordinates.
    QRectF pictureRect() const;
    // The image point under a point of the widget.
    QPointF imageAt(const QPointF& point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The frame around the panes' rectangle.
    static constexpr QRgb kVisibleRectColour = 0xFF0078D7;

signals:
    void pointChosen(QPointF imagePoint);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void renderPicture();
    QSize deviceSize() const;

    std::shared_ptr<const MapPyramid> m_pyramid;
    // The map's picture at m_zoom, in device pixels.
    QImage m_picture;
    PaneZoom m_zoom;
    QRectF m_visible;
};
