/*
 * Scrolls, zooms and paints the picture that an OffscreenCache describes, and reports mouse,
 * focus, wheel and drop activity through signals. Positions pass through three units: logical
 * viewport points times the device pixel ratio give device pixels, the scroll bars count device
 * pixels of the zoomed picture, and m_zoom turns those into image pixels. rebuildCache sets a
 * cache's extent and paintCache marks it painted, but the scroll ranges follow only at a later
 * updateScrollSizes, as OnUpdate makes. Drawing reads m_shownCache and m_shownPicture, which
 * showPictureOf can point at another pane's picture. After a change of zoom or extent the ranges
 * must be renewed before a position is set, because the bars clamp positions to their range.
 */
#include "view/COrtlanView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFocusEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "doc/COrtlanDoc.h"
#include "store/DisplaySnapshot.h"
#include "view/PanePainter.h"

namespace {

// The scroll range of a pane before it has an image.
constexpr QSize kInitialExtent(100, 100);
// A scroll bar counts in ints: the zoomed picture is never made larger.
constexpr int64_t kLargestContent = std::numeric_limits<int>::max();
// One notch of a common mouse wheel.
constexpr int kWheelNotch = 120;

// Saturates instead of wrapping, so a position far past either end still lands on the near end
// once the scroll bar clamps it.
int clampToInt(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

// The local paths of a drag, in its order; empty when it carries anything
// that is not a local file (a web address, say), which the panes refuse.
std::vector<std::string> localPaths(const QMimeData* data)
{
    std::vector<std::string> paths;
    if (data == nullptr || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        // One foreign URL discards the paths gathered so far: a mixed drag is refused whole, not
        // loaded in part.
        if (!url.isLocalFile())
            return {};
        // The path is stored in the platform's 8-bit file name encoding, not necessarily UTF-8.
        paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    }
    return paths;
}

// A drag is welcome over a pane when it carries local files only.
void acceptLocalFiles(QDropEvent* event)
{
    if (localPaths(event->mimeData()).empty()) {
        event->ignore();
        return;
    }
    // Forcing a copy tells the drag's source to keep its files, even if it proposed a move.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// Fills the ring between two rectangles.
void fillRing(QPainter& painter, const QRect& outer, const QRect& inner, const QColor& colour)
{
    // The subtraction leaves separate bands around the inner rectangle, so the pixels inside it
    // are not touched.
    for (const QRect& band : QRegion(outer).subtracted(QRegion(inner)))
        painter.fillRect(band, colour);
}

} // namespace

COrtlanView::COrtlanView(COrtlanDoc& document, OffscreenCache& cache, int dropSlot, PanePicture picture,
                         QWidget* parent)
    : QAbstractScrollArea(parent), m_pDocument(document), m_cache(cache), m_dropSlot(dropSlot), m_picture(picture),
      m_shownCache(&cache), m_shownPicture(picture)
{
    // A new pane starts with no picture and an empty snapshot.
    ClearSnapshot();
    releaseCache(m_cache);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(16, 16);
    setFrameShape(QFrame::NoFrame);
    // Room for the active pane's frame, so that it never hides a pixel.
    setViewportMargins(kFocusFrameWidth, kFocusFrameWidth, kFocusFrameWidth, kFocusFrameWidth);
    // Qt no longer clears the viewport before a paint, so OnDraw has to cover the whole exposed
    // area itself, with grey if there is no picture.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    // Without tracking, move events would arrive only while a button is held, and hovered would
    // stay silent.
    viewport()->setMouseTracking(true);
    updateScrollSizes();
}

COrtlanView::~COrtlanView() = default;

// The leading :: reaches the free function of the same name; without it the method would call
// itself endlessly.
void COrtlanView::TakeSnapshot()
{
    ::TakeSnapshot();
}

void COrtlanView::rebuildCache(OffscreenCache& cache, bool loaded, int width, int height, bool paintNow,
                               void (*paint)())
{
    if (!loaded)
        return;
    cache.extent = QSize(std::max(width, 0), std::max(height, 0));
    // Set before paint runs, because paintCache does nothing for a cache whose hasCache is not 1.
    cache.hasCache = 1;
    cache.painted = false;
    AdvancePictureGeneration();
    if (paintNow)
        paint();
}

// Draws no pixels: it only sets the flag, and the picture itself is rendered from the exposed area
// in OnDraw.
void COrtlanView::paintCache(OffscreenCache& cache)
{
    if (cache.hasCache != 1)
        return;
    cache.painted = true;
    AdvancePictureGeneration();
}

void COrtlanView::releaseCache(OffscreenCache& cache)
{
    // The invalid size is not used for scrolling, since scrollExtent falls back to kInitialExtent
    // once hasCache is 0.
    cache.extent = QSize();
    cache.hasCache = 0;
    cache.painted = false;
}

bool COrtlanView::showsPicture() const
{
    if (!m_shownCache->showsPicture() || !SnapshotSlotIsLive(PictureSlot(m_shownPicture)))
        return false;
    // The masked picture is drawn from the first image as well as from its own slot, so both must
    // be live.
    return m_shownPicture != PanePicture::MaskedImage || SnapshotSlotIsLive(SLOT_FIRST);
}

bool COrtlanView::hasExtent() const
{
    return m_shownCache->hasCache == 1;
}

QSize COrtlanView::scrollExtent() const
{
    return hasExtent() ? m_shownCache->extent : kInitialExtent;
}

QSize COrtlanView::contentSize() const
{
    if (!hasExtent())
        return kInitialExtent;
    const QSize extent = scrollExtent();
    // The zoomed length is limited while still 64 bits wide; casting first could turn a huge
    // picture into a negative size.
    return QSize(static_cast<int>(std::min(m_zoom.deviceLength(extent.width()), kLargestContent)),
                 static_cast<int>(std::min(m_zoom.deviceLength(extent.height()), kLargestContent)));
}

qreal COrtlanView::devicePixelRatio() const
{
    return viewport()->devicePixelRatioF();
}

QSize COrtlanView::viewportDeviceSize() const
{
    const qreal ratio = devicePixelRatio();
    return QSize(static_cast<int>(std::ceil(viewport()->width() * ratio)),
                 static_cast<int>(std::ceil(viewport()->height() * ratio)));
}

QPoint COrtlanView::scrollPosition() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// The bars clamp to their present range, so call updateScrollSizes first if the zoom or extent has
// changed. A bar whose value changes repaints the viewport through scrollContentsBy.
void COrtlanView::setScrollPosition(const QPoint& position)
{
    horizontalScrollBar()->setValue(position.x());
    verticalScrollBar()->setValue(position.y());
}

std::pair<int64_t, int64_t> COrtlanView::imageAt(const QPointF& viewportPoint) const
{
    const qreal ratio = devicePixelRatio();
    const QPoint scroll = scrollPosition();
    // At a ratio of 1.5 and a scroll of 100, a point at 10.5 gives 15.75, floored to 15, so device
    // pixel 115 is looked up. Points left of or above the viewport count as its edge; there is no
    // upper limit, so the result can lie beyond the picture.
    const int64_t x = std::max<int64_t>(0, static_cast<int64_t>(std::floor(viewportPoint.x() * ratio))) + scroll.x();
    const int64_t y = std::max<int64_t>(0, static_cast<int64_t>(std::floor(viewportPoint.y() * ratio))) + scroll.y();
    return {m_zoom.imageAt(x), m_zoom.imageAt(y)};
}

void COrtlanView::setZoom(PaneZoom zoom, const QPointF& anchor)
{
    // The image point under the anchor, in image pixels with fractions.
    const QPoint scroll = scrollPosition();
    // Must be worked out before m_zoom changes. With scroll 100, anchor 50 and a factor going from
    // 1 to 2, the image point is 150 and the new scroll is 150 * 2 - 50 = 250. Near the picture's
    // edges the bars clamp the result and the point shifts.
    const double x = (scroll.x() + anchor.x()) / m_zoom.factor();
    const double y = (scroll.y() + anchor.y()) / m_zoom.factor();
    m_zoom = zoom;
    updateScrollSizes();
    setScrollPosition(QPoint(clampToInt(std::llround(x * zoom.factor() - anchor.x())),
                             clampToInt(std::llround(y * zoom.factor() - anchor.y()))));
    // Needed even if the scroll values stay the same, in which case scrollContentsBy is not
    // called.
    viewport()->update();
    reportHover();
}

PaneZoom COrtlanView::fittingZoom(int largestLog2) const
{
    const QSize extent = scrollExtent();
    // The viewport without scroll bars, which a fitting picture does not need.
    const QSize room = maximumViewportSize() * devicePixelRatio();
    return FittingZoom(extent.width(), extent.height(), room.width(), room.height(), largestLog2);
}

int COrtlanView::largestZoomLog2() const
{
    const int64_t longest = std::max(scrollExtent().width(), scrollExtent().height());
    int log2 = kMaxZoomLog2;
    // Steps down until the longer side fits an int, and stops at 0 at the latest.
    while (log2 > 0 && PaneZoom{log2}.deviceLength(longest) > kLargestContent)
        --log2;
    return log2;
}

void COrtlanView::centreOn(const QRect& imageRect)
{
    const QSize visible = viewportDeviceSize();
    const int64_t left = m_zoom.deviceAt(imageRect.x());
    // The right edge is exclusive, and its sum is formed in 64 bits so that it cannot overflow an
    // int. Edges at 400 and 600 in a viewport 300 wide give 500 - 150 = 350.
    const int64_t right = m_zoom.deviceLength(int64_t{imageRect.x()} + imageRect.width());
    const int64_t top = m_zoom.deviceAt(imageRect.y());
    const int64_t bottom = m_zoom.deviceLength(int64_t{imageRect.y()} + imageRect.height());
    setScrollPosition(QPoint(clampToInt((left + right) / 2 - visible.width() / 2),
                             clampToInt((top + bottom) / 2 - visible.height() / 2)));
}

void COrtlanView::centreOnPoint(const QPointF& imagePoint)
{
    const QSize visible = viewportDeviceSize();
    setScrollPosition(QPoint(clampToInt(std::llround(imagePoint.x() * m_zoom.factor()) - visible.width() / 2),
                             clampToInt(std::llround(imagePoint.y() * m_zoom.factor()) - visible.height() / 2)));
}

// Not cut to the picture: where the picture is smaller than the viewport, the rectangle reaches
// past it.
QRectF COrtlanView::visibleImageRect() const
{
    const QPoint scroll = scrollPosition();
    const QSize visible = viewportDeviceSize();
    const double factor = m_zoom.factor();
    return QRectF(scroll.x() / factor, scroll.y() / factor, visible.width() / factor, visible.height() / factor);
}

void COrtlanView::showPictureOf(const COrtlanView* source)
{
    // Takes the source's own picture, not the one it may be showing in place of it, so borrowing
    // does not chain from pane to pane. Only a pointer to the cache is kept, so the cache must
    // outlive its use here.
    const OffscreenCache* cache = source != nullptr ? &source->m_cache : &m_cache;
    const PanePicture picture = source != nullptr ? source->m_picture : m_picture;
    if (cache == m_shownCache && picture == m_shownPicture)
        return;
    // Saved first because new ranges can clamp the bars; it is put back once both ranges are
    // final.
    const QPoint position = scrollPosition();
    m_shownCache = cache;
    m_shownPicture = picture;
    updateScrollSizes();
    setScrollPosition(position);
    viewport()->update();
}

void COrtlanView::setMapPyramid(const MapPyramid* pyramid, ZoomedFlags zoomed)
{
    // The pyramid is not owned: the caller keeps it alive until it sets another or null.
    m_pyramid = pyramid;
    m_zoomedFlags = std::move(zoomed);
    viewport()->update();
}

void COrtlanView::setRegionFrame(const std::optional<QRect>& imageRect)
{
    m_regionFrame = imageRect;
    viewport()->update();
}

void COrtlanView::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    // Updates the pane rather than the viewport, because the frame lies in the margins outside the
    // viewport.
    update();
}

void COrtlanView::OnUpdate()
{
    updateScrollSizes();
    viewport()->update();
}

void COrtlanView::updateScrollSizes()
{
    const QSize content = contentSize();
    const QSize visible = viewportDeviceSize();
    QScrollBar* bars[2] = {horizontalScrollBar(), verticalScrollBar()};
    const int total[2] = {content.width(), content.height()};
    const int page[2] = {visible.width(), visible.height()};
    for (int i = 0; i < 2; ++i) {
        // Content of 1000 in a viewport of 300 scrolls from 0 to 700. Content that fits gets the
        // range 0 to 0.
        bars[i]->setRange(0, std::max(0, total[i] - page[i]));
        bars[i]->setPageStep(std::max(1, page[i]));
        // A line is a hundredth of the extent, as a page of a tenth divided
        // into tenths would be.
        bars[i]->setSingleStep(std::max(1, total[i] / 100));
    }
}

void COrtlanView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollSizes();
    // The viewport moved within the pane (scroll bars came or went): the
    // frame around it is drawn anew, where scroll bars stood too.
    update(QRegion(rect()).subtracted(QRegion(viewport()->geometry())));
}

void COrtlanView::scrollContentsBy(int, int)
{
    viewport()->update();
    // The mouse may rest while the picture moves beneath it, so the image pixel under it is
    // reported again.
    reportHover();
}

bool COrtlanView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint: {
        const bool handled = QAbstractScrollArea::event(event);
        // Painted after the base class so that it ends up on top, and still within the paint
        // event, outside which Qt does not allow painting on a widget.
        paintFocusFrame();
        return handled;
    }
    // A drag over the scroll bars or the frame reaches the pane itself, which
    // the scroll area would ignore: it is handled as over the picture.
    case QEvent::DragEnter:
        dragEnterEvent(static_cast<QDragEnterEvent*>(event));
        return true;
    case QEvent::DragMove:
        dragMoveEvent(static_cast<QDragMoveEvent*>(event));
        return true;
    case QEvent::DragLeave:
        return true;
    case QEvent::Drop:
        dropEvent(static_cast<QDropEvent*>(event));
        return true;
    default:
        return QAbstractScrollArea::event(event);
    }
}

bool COrtlanView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave && m_hover) {
        // Forgotten before the signal goes out, so that later scrolling or zooming reports no
        // pixel for a mouse that has left.
        m_hover.reset();
        emit hoverLeft();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void COrtlanView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    // Drawn in device pixels: at 1:1 an image pixel is a device pixel on a
    // scaled screen too.
    const qreal ratio = devicePixelRatio();
    painter.scale(1 / ratio, 1 / ratio);
    const QRect logical = event->rect();
    const QPoint topLeft(static_cast<int>(std::floor(logical.left() * ratio)),
                         static_cast<int>(std::floor(logical.top() * ratio)));
    // Rounds outwards so that no partly exposed device pixel is missed. QRect's right and bottom
    // are inclusive, hence the + 1 here and the - 1 below: logical columns 1 to 3 at a ratio of
    // 1.5 become device columns 1 to 5.
    const QPoint end(static_cast<int>(std::ceil((logical.right() + 1) * ratio)),
                     static_cast<int>(std::ceil((logical.bottom() + 1) * ratio)));
    OnDraw(painter, QRect(topLeft, end - QPoint(1, 1)));
}

void COrtlanView::OnDraw(QPainter& painter, const QRect& exposed)
{
    if (showsPicture()) {
        // The map's flags at this zoom are worked out for the map's two
        // pictures only.
        const bool ofTheMap =
            m_shownPicture == PanePicture::ComparisonMap || m_shownPicture == PanePicture::MaskedImage;
        // Asked for afresh at each paint with the current zoom, so the pane keeps no flags that
        // could go stale. The result may be null.
        const ZoomedUnmatched* zoomed =
            ofTheMap && m_pyramid != nullptr && m_zoomedFlags ? m_zoomedFlags(m_zoom) : nullptr;
        PaintPaneWindow(painter, exposed, m_shownPicture, m_zoom, scrollPosition(), m_pyramid, zoomed);
    } else {
        painter.fillRect(exposed, QColor::fromRgb(kPaneGrey));
    }
    // Drawn last, so that the picture does not cover it.
    drawRegionFrame(painter);
}

void COrtlanView::drawRegionFrame(QPainter& painter) const
{
    if (!m_regionFrame)
        return;
    const QPoint scroll = scrollPosition();
    // Kept within a few screens of the viewport, so that a far frame never
    // overflows the painter's coordinates.
    const int64_t reach = 4 * int64_t{std::max(viewportDeviceSize().width(), viewportDeviceSize().height())} + 64;
    const auto place = [reach](int64_t device, int scrolled) {
        return static_cast<int>(std::clamp<int64_t>(device - scrolled, -reach, reach));
    };
    const QRect& r = *m_regionFrame;
    const QRect inner(QPoint(place(m_zoom.deviceAt(r.x()), scroll.x()), place(m_zoom.deviceAt(r.y()), scroll.y())),
                      QPoint(place(m_zoom.deviceLength(int64_t{r.x()} + r.width()), scroll.x()) - 1,
                             place(m_zoom.deviceLength(int64_t{r.y()} + r.height()), scroll.y()) - 1));
    const int w = kRegionFrameWidth;
    // The ring lies outside the rectangle and hides none of the region's own pixels.
    fillRing(painter, inner.adjusted(-w, -w, w, w), inner, QColor::fromRgb(kRegionFrameColour));
}

void COrtlanView::paintFocusFrame()
{
    QPainter painter(this);
    const QRect inner = viewport()->geometry();
    const int w = kFocusFrameWidth;
    // An inactive pane paints the ring grey, which wipes out the frame it had while active.
    fillRing(painter, inner.adjusted(-w, -w, w, w), inner, QColor::fromRgb(m_active ? kFocusFrameColour : kPaneGrey));
}

void COrtlanView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Only announces the focus; m_active changes when setActive is called.
    emit activated(this);
}

void COrtlanView::mouseMoveEvent(QMouseEvent* event)
{
    m_hover = event->position();
    reportHover();
    QAbstractScrollArea::mouseMoveEvent(event);
}

void COrtlanView::reportHover()
{
    if (!m_hover)
        return;
    const auto [x, y] = imageAt(*m_hover);
    emit hovered(x, y);
}

void COrtlanView::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    // Fine wheels send less than a notch at a time, so the turns add up: 80 and 80 make 160, which
    // is one step with 40 left over. Division truncates towards zero, so turning back works alike:
    // -160 gives -1 step and leaves -40.
    m_wheelRemainder += event->angleDelta().y();
    const int steps = m_wheelRemainder / kWheelNotch;
    m_wheelRemainder -= steps * kWheelNotch;
    if (steps != 0)
        emit zoomWheel(this, steps, event->position() * devicePixelRatio());
}

void COrtlanView::dragEnterEvent(QDragEnterEvent* event)
{
    acceptLocalFiles(event);
}

void COrtlanView::dragMoveEvent(QDragMoveEvent* event)
{
    acceptLocalFiles(event);
}

void COrtlanView::dropEvent(QDropEvent* event)
{
    acceptLocalFiles(event);
    // Copied out now, because the event's data does not last until the timer fires. The timer is
    // tied to this pane, so nothing runs if the pane is destroyed first.
    std::vector<std::string> paths = localPaths(event->mimeData());
    if (paths.empty())
        return;
    // The files are loaded once the drop has returned to the file manager,
    // which would otherwise wait for every message box the loading shows.
    QTimer::singleShot(0, this, [this, paths = std::move(paths)] { OnDropFiles(paths); });
}

void COrtlanView::OnDropFiles(const std::vector<std::string>& paths)
{
    QWidget* frame = window();
    frame->raise();
    frame->activateWindow();
    m_pDocument.LoadDroppedFiles(paths, m_dropSlot);
    // Emitted whatever came of the loading, so a receiver cannot take it as a sign of success.
    emit filesDropped();
}
