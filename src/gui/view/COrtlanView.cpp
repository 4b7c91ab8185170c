#include "view/COrtlanView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFocusEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <string>
#include <vector>

#include "app/Strings.h"
#include "doc/COrtlanDoc.h"
#include "store/DisplaySnapshot.h"

namespace {

// The scroll range of a pane before it has an image.
constexpr QSize kInitialExtent(100, 100);

// The local paths of a drag, in its order; empty when it carries anything
// that is not a local file (a web address, say), which the panes refuse.
std::vector<std::string> localPaths(const QMimeData* data)
{
    std::vector<std::string> paths;
    if (data == nullptr || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    }
    return paths;
}

} // namespace

COrtlanView::COrtlanView(COrtlanDoc& document, OffscreenCache& cache, int dropSlot, QWidget* parent)
    : QAbstractScrollArea(parent), m_pDocument(document), m_cache(cache), m_dropSlot(dropSlot)
{
    // A new pane starts with no picture and an empty snapshot.
    ClearSnapshot();
    releaseCache(m_cache);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(16, 16);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    updateScrollSizes();
}

COrtlanView::~COrtlanView() = default;

void COrtlanView::TakeSnapshot()
{
    ::TakeSnapshot();
}

void COrtlanView::rebuildCache(OffscreenCache& cache, bool loaded, int width, int height, bool paintNow,
                               void (*paint)())
{
    if (!loaded)
        return;
    // An image of the same extent is painted over whole, so it is kept: a
    // large picture's fresh memory costs more than painting it.
    const QSize extent(std::max(width, 0), std::max(height, 0));
    if (cache.hasCache == 1 && cache.extent != extent)
        releaseCache(cache);
    cache.extent = extent;
    cache.hasCache = 1;
    // A picture that is all grey needs no pixels until it is painted.
    cache.blank = true;
    if (paintNow)
        paint();
}

void COrtlanView::paintCache(OffscreenCache& cache, int extentSlot,
                             void (*render)(const DisplaySnapshotState&, PixelTarget&))
{
    if (cache.hasCache != 1)
        return;
    if (cache.bitmap.size() != cache.extent)
        cache.bitmap = AllocatePaneImage(cache.extent.width(), cache.extent.height());
    cache.blank = false;
    // The renderer fills the snapshot's extent: never more than the image holds.
    if (!FitsPaneImage(cache, DisplaySnapshot.width[extentSlot], DisplaySnapshot.height[extentSlot]))
        return;
    ImagePixelTarget target(cache.bitmap);
    render(DisplaySnapshot, target);
    CountPaneRender();
}

void COrtlanView::releaseCache(OffscreenCache& cache)
{
    cache.bitmap = QImage();
    cache.extent = QSize();
    cache.hasCache = 0;
    cache.blank = false;
}

QSize COrtlanView::scrollExtent() const
{
    return m_cache.hasCache == 1 ? m_cache.extent : kInitialExtent;
}

void COrtlanView::OnUpdate()
{
    updateScrollSizes();
    viewport()->update();
}

void COrtlanView::updateScrollSizes()
{
    const QSize extent = scrollExtent();
    const QSize visible = viewport()->size();
    QScrollBar* bars[2] = {horizontalScrollBar(), verticalScrollBar()};
    const int total[2] = {extent.width(), extent.height()};
    const int page[2] = {visible.width(), visible.height()};
    for (int i = 0; i < 2; ++i) {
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
}

void COrtlanView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void COrtlanView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    OnDraw(painter, event->rect());
}

void COrtlanView::OnDraw(QPainter& painter, const QRect& exposed)
{
    QRect imageRect;
    if (m_cache.showsImage()) {
        const QPoint origin(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
        imageRect = QRect(origin, m_cache.extent).intersected(exposed);
        if (!imageRect.isEmpty())
            painter.drawImage(imageRect.topLeft(), m_cache.bitmap, imageRect.translated(-origin));
    }
    for (const QRect& rect : QRegion(exposed).subtracted(QRegion(imageRect)))
        painter.fillRect(rect, QColor::fromRgb(kPaneGrey));
    if (m_cache.allocationFailed())
        painter.drawText(viewport()->rect().adjusted(4, 4, -4, -4), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         QString::fromUtf8(ui::kPaneNoMemory));
}

void COrtlanView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    emit activated(this);
}

void COrtlanView::dragEnterEvent(QDragEnterEvent* event)
{
    if (localPaths(event->mimeData()).empty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void COrtlanView::dragMoveEvent(QDragMoveEvent* event)
{
    if (localPaths(event->mimeData()).empty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void COrtlanView::dropEvent(QDropEvent* event)
{
    std::vector<std::string> paths = localPaths(event->mimeData());
    if (paths.empty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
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
    emit filesDropped();
}
