#pragma once
// The base of the four image panes: a scrolling view that shows its pane
// class's offscreen image 1:1 from the top-left corner, grey elsewhere, and
// loads the files dropped on it into its slot. It never renders while it
// paints: every paint is one copy of the exposed part of the image.

#include <QAbstractScrollArea>

#include <string>
#include <vector>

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

    // What the pane scrolls over: its image's extent, or 100 x 100 while it
    // has none.
    QSize scrollExtent() const;
    // The slot that files dropped on this pane load into.
    int dropSlot() const { return m_dropSlot; }
    COrtlanDoc& document() const { return m_pDocument; }

    // The document's "update all views": take the scroll size of the current
    // image and repaint.
    void OnUpdate();

signals:
    // Emitted when the pane takes the focus, so that the frame knows the
    // active pane.
    void activated(COrtlanView* pane);
    // Emitted after a drop has been handled, so that the frame can bring its
    // menu up to date.
    void filesDropped();

protected:
    // `cache` is the pane class's own; `dropSlot` the slot its drops feed.
    COrtlanView(COrtlanDoc& document, OffscreenCache& cache, int dropSlot, QWidget* parent);

    // The steps of a rebuild shared by every pane class: nothing when the
    // pane's slot is not loaded; otherwise a grey picture of the extent,
    // then `paint` when `paintNow`.
    static void rebuildCache(OffscreenCache& cache, bool loaded, int width, int height, bool paintNow,
                             void (*paint)());
    static void releaseCache(OffscreenCache& cache);
    // Runs `render` into the cache's image, made for the extent if there is
    // none yet, when the cache has been built and the image holds the extent
    // of `extentSlot` in the display snapshot.
    static void paintCache(OffscreenCache& cache, int extentSlot,
                           void (*render)(const DisplaySnapshotState&, PixelTarget&));

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void focusInEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The exposed part of the offscreen image in one copy, grey around it.
    void OnDraw(QPainter& painter, const QRect& exposed);
    // Brings the window to the front and loads the first of `paths` that
    // loads into the pane's slot.
    void OnDropFiles(const std::vector<std::string>& paths);
    void updateScrollSizes();

    COrtlanDoc& m_pDocument;
    OffscreenCache& m_cache;
    int m_dropSlot;
};
