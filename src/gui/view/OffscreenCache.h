#pragma once
// A pane's offscreen image: built from the display snapshot when a load or a
// comparison changes the picture, and copied to the screen at every paint.
// One per pane class, process-wide, so that the document's commands reach it
// without holding the pane.

#include <QImage>
#include <QSize>
#include <QRgb>

#include <cstdint>

#include "render/PixelTarget.h"

// The background of every pane without an image and of the area outside one.
inline constexpr QRgb kPaneGrey = 0xFFC0C0C0; // RGB(192, 192, 192)

struct OffscreenCache {
    // The picture, exactly the extent in size; null when the extent is empty,
    // while the picture is blank, or when its memory could not be had.
    QImage bitmap;
    // What the pane shows and scrolls over while hasCache is 1.
    QSize extent;
    int hasCache = 0;
    // The picture is plain grey (a map pane before its comparison): it needs
    // no pixels, and any image kept for the extent is not shown.
    bool blank = false;

    // True when the picture's pixels are needed but could not be allocated.
    bool allocationFailed() const { return hasCache == 1 && !blank && bitmap.isNull() && !extent.isEmpty(); }
    // True when the image is to be shown.
    bool showsImage() const { return hasCache == 1 && !blank && !bitmap.isNull(); }
};

// A Format_RGB32 image of width x height whose pixels come from the store's
// allocator (large blocks on huge pages, which matters for 64-megapixel
// panes). Null when the size is empty or the memory cannot be had.
QImage AllocatePaneImage(int width, int height);

// The renderers' target on a QImage of Format_RGB32: rows are its scanlines.
class ImagePixelTarget final : public PixelTarget {
public:
    explicit ImagePixelTarget(QImage& image);
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    uint32_t* Row(int y) override;

private:
    uchar* m_bits;
    qsizetype m_bytesPerLine;
    int m_width;
    int m_height;
};

// How many times a pane renderer has run in this process. Painting never
// renders; only rebuilds after a load and paints after a comparison do.
long long PaneRenderCount();
void CountPaneRender();

// True when the cache holds an image at least width x height in size.
inline bool FitsPaneImage(const OffscreenCache& cache, int width, int height)
{
    return !cache.bitmap.isNull() && cache.bitmap.width() >= width && cache.bitmap.height() >= height;
}
