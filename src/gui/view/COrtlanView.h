#pragma once
// The base of the four image panes: a scrolling view that renders the exposed
// part of its pane class's picture at the zoom the panes share, grey outside
// the picture, and loads the files dropped on it into its slot. At 1:1 one
// image pixel is one device pixel; scroll positions are device pixels of the
// zoomed picture.

#include <QAbstractScrollArea>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/MapPyramid.h"
#include "render/UnmatchedSpan.h"
#include "render/PaneWindow.h"
#include "store/DisplaySnapshot.h"
#include "view/OffscreenCache.h"

class COrtlanDoc;
class QPainter;

class COrtlanView : public QAbstractScrollArea {
    Q_OBJECT
public:
    ~COrtlanView() override;

    // Copies the store's slot descriptions into the display snapshot.
    static void TakeSnapshot();

    // What the pane scrolls over, in image pixels: its picture's extent, or
    // 100 x 100 while it has none.
    QSize scrollExtent() const;
    // True once a load has given the pane a picture's extent.
    bool hasExtent() const;
    // The same in device pixels at the current zoom (100 x 100 while there is
    // no picture), as far as a scroll bar reaches.
    QSize contentSize() const;
    // The slot that files dropped on this pane load into.
    int dropSlot() const { return m_dropSlot; }
    COrtlanDoc& document() const { return m_pDocument; }
    // True when the pane shows its picture: painted, and every buffer it is
    // drawn from still the store's.
    bool showsPicture() const;

    // The document's "update all views": take the scroll size of the current
    // picture and repaint.
    void OnUpdate();

    // The viewport's size in device pixels.
    QSize viewportDeviceSize() const;
    // The device pixel of the zoomed picture at the viewport's top-left corner.
    QPoint scrollPosition() const;
    void setScrollPosition(const QPoint& position);
    // The image pixel under a point of the viewport (logical coordinates).
    std::pair<int64_t, int64_t> imageAt(const QPointF& viewportPoint) const;

    PaneZoom zoom() const { return m_zoom; }
    // Changes the zoom, keeping the image point under `anchor` (device pixels
    // of the viewport) where it is.
    void setZoom(PaneZoom zoom, const QPointF& anchor);
    // The zoom at which the picture fills the viewport as far as it can while
    // fitting whole, no further in than `largestLog2`.
    PaneZoom fittingZoom(int largestLog2 = kMaxZoomLog2) const;
    // The largest zoom at which the picture fits a scroll bar's range.
    int largestZoomLog2() const;
    // Scrolls so that the image rectangle's centre is in the viewport's centre.
    void centreOn(const QRect& imageRect);
    // Scrolls so that an image point is in the viewport's centre.
    void centreOnPoint(const QPointF& imagePoint);
    // The image rectangle the viewport shows, in image pixels.
    QRectF visibleImageRect() const;

    // Shows `source`'s own picture in place of its own, at the same image
    // position, until called with null.
    void showPictureOf(const COrtlanView* source);
    // The picture the pane shows now: its own, or the one it shows instead.
    PanePicture shownPicture() const { return m_shownPicture; }
    // The map's pyramid for the map and masked pictures below 1:1, while the
    // frame has one for the current comparison (null: none), and where its
    // flags worked out for a zoom are asked for.
    using ZoomedFlags = std::function<const ZoomedUnmatched*(PaneZoom)>;
    void setMapPyramid(const MapPyramid* pyramid, ZoomedFlags zoomed = {});
    // A frame around an image rectangle, drawn until it is cleared.
    void setRegionFrame(const std::optional<QRect>& imageRect);
    std::optional<QRect> regionFrame() const { return m_regionFrame; }
    // The active pane shows a frame of its own around the viewport.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    // The frame's distance from the viewport to the pane's edge.
    static constexpr int kFocusFrameWidth = 2;
    static constexpr QRgb kFocusFrameColour = 0xFF0078D7;
    static constexpr QRgb kRegionFrameColour = 0xFFFF00FF;
    static constexpr int kRegionFrameWidth = 2;

signals:
    // Emitted when the pane takes the focus, so that the frame knows the
    // active pane.
    void activated(COrtlanView* pane);
    // Emitted after a drop has been handled, so that the frame can bring its
    // menu up to date.
    void filesDropped();
    // The mouse is over the image pixel (x, y) of the pane, or has left it.
    void hovered(qint64 x, qint64 y);
    void hoverLeft();
    // Ctrl and the wheel: `steps` zoom steps (in when positive) about a point
    // of the viewport in device pixels.
    void zoomWheel(COrtlanView* pane, int steps, const QPointF& anchor);

protected:
    // `cache` is the pane class's own; `dropSlot` the slot its drops feed;
    // `picture` what it paints.
    COrtlanView(COrtlanDoc& document, OffscreenCache& cache, int dropSlot, PanePicture picture, QWidget* parent);

    // The steps of a rebuild shared by every pane class: nothing when the
    // pane's slot is not loaded; otherwise a grey picture of the extent,
    // then `paint` when `paintNow`.
    static void rebuildCache(OffscreenCache& cache, bool loaded, int width, int height, bool paintNow,
                             void (*paint)());
    static void releaseCache(OffscreenCache& cache);
    // Marks the picture painted once the cache has been built.
    static void paintCache(OffscreenCache& cache);

    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The exposed part of the picture, grey around it, and the region frame.
    void OnDraw(QPainter& painter, const QRect& exposed);
    void drawRegionFrame(QPainter& painter) const;
    void paintFocusFrame();
    // Brings the window to the front and loads the first of `paths` that
    // loads into the pane's slot.
    void OnDropFiles(const std::vector<std::string>& paths);
    void updateScrollSizes();
    void reportHover();
    qreal devicePixelRatio() const;

    COrtlanDoc& m_pDocument;
    OffscreenCache& m_cache;
    int m_dropSlot;
    PanePicture m_picture;
    // What the pane shows: its own picture, or another pane's in its place.
    const OffscreenCache* m_shownCache;
    PanePicture m_shownPicture;
    const MapPyramid* m_pyramid = nullptr;
    ZoomedFlags m_zoomedFlags;
    PaneZoom m_zoom;
    std::optional<QRect> m_regionFrame;
    bool m_active = false;
    // The mouse's last place over the viewport, while it is there.
    std::optional<QPointF> m_hover;
    // Wheel turns with Ctrl not yet worth a whole zoom step.
    int m_wheelRemainder = 0;
};
