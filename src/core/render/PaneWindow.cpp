// A window onto a zoomed pane picture. Each target row comes from one buffer
// row: at 1:1 the rows are rendered as they are; above 1 the image pixels a
// row covers are rendered a block at a time and each repeated, and a target
// row showing the same image row as the one above is a copy of it; below 1
// the rows sample every n-th pixel.

#include "render/PaneWindow.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "render/RenderRows.h"

namespace {

// Image pixels rendered at once before being repeated.
constexpr int kBlockPixels = 256;

bool usable(const ImageDesc& image)
{
    return image.pixels != nullptr && image.bytesPerPixel >= 1;
}

const uint8_t* pixelAt(const ImageDesc& image, int64_t x, int64_t y)
{
    return image.row(y) + x * image.bytesPerPixel;
}

// The picture's buffers and size in image pixels.
struct Picture {
    PanePicture kind;
    ImageDesc main;   // the image, or the map
    ImageDesc masked; // the first image under the map (MaskedImage only)
    int64_t width = 0;
    int64_t height = 0;

    // Renders `count` target pixels of image row y, from image column x on,
    // one every `step` image pixels.
    void row(int64_t x, int64_t y, int step, uint32_t* dst, int count) const
    {
        switch (kind) {
        case PanePicture::FirstImage:
        case PanePicture::SecondImage:
            render_rows::SlotRow(pixelAt(main, x, y), main.bytesPerPixel, step, dst, count);
            break;
        case PanePicture::ComparisonMap:
            render_rows::MapRow(pixelAt(main, x, y), main.bytesPerPixel, step, dst, count);
            break;
        case PanePicture::MaskedImage:
            render_rows::MaskedRow(pixelAt(main, x, y), main.bytesPerPixel, pixelAt(masked, x, y),
                                   masked.bytesPerPixel, step, dst, count);
            break;
        }
    }
};

Picture pictureOf(const PaneImages& images, PanePicture kind)
{
    Picture picture{kind, PictureImage(images, kind), {}, 0, 0};
    if (kind == PanePicture::MaskedImage)
        picture.masked = images.first;
    if (usable(picture.main) && (kind != PanePicture::MaskedImage || usable(picture.masked))) {
        picture.width = std::max(0, picture.main.width);
        picture.height = std::max(0, picture.main.height);
    }
    return picture;
}

// Device columns [first, first + count) of image row y, above 1:1: each image
// pixel repeated, the first device column of each image pixel the grid's
// when it shows.
void renderRepeatedSpan(const Picture& picture, const PaneWindow& window, int64_t y, int64_t first, int count,
                        uint32_t* dst)
{
    const int shift = window.zoom.log2;
    const bool grid = window.zoom.showsGrid();
    const int64_t end = first + count;
    uint32_t block[kBlockPixels];
    for (int64_t x = first >> shift; (x << shift) < end; x += kBlockPixels) {
        const int64_t lastImage = (end - 1) >> shift;
        const int n = static_cast<int>(std::min<int64_t>(kBlockPixels, lastImage - x + 1));
        picture.row(x, y, 1, block, n);
        for (int i = 0; i < n; ++i) {
            const int64_t from = std::max(first, (x + i) << shift);
            const int64_t to = std::min(end, (x + i + 1) << shift);
            uint32_t* out = dst + (from - first);
            std::fill(out, out + (to - from), block[i]);
            if (grid && from == ((x + i) << shift))
                *out = window.grid;
        }
    }
}

// Device columns [first, first + count) of the picture on device row `row`.
void renderSpan(const Picture& picture, const PaneWindow& window, int64_t row, int64_t first, int count,
                uint32_t* dst)
{
    const PaneZoom zoom = window.zoom;
    const int64_t y = zoom.imageAt(row);
    if (zoom.showsGrid() && (row & (zoom.repeat() - 1)) == 0) {
        std::fill(dst, dst + count, window.grid);
        return;
    }
    if (zoom.log2 > 0)
        renderRepeatedSpan(picture, window, y, first, count, dst);
    else
        picture.row(zoom.imageAt(first), y, zoom.step(), dst, count);
}

} // namespace

const ImageDesc& PictureImage(const PaneImages& images, PanePicture picture)
{
    switch (picture) {
    case PanePicture::FirstImage: return images.first;
    case PanePicture::SecondImage: return images.second;
    case PanePicture::ComparisonMap:
    case PanePicture::MaskedImage: break;
    }
    return images.map;
}

void RenderPaneWindow(const PaneImages& images, const PaneWindow& window, PixelTarget& target)
{
    const Picture picture = pictureOf(images, window.picture);
    const int width = target.width();
    const int64_t pictureWidth = window.zoom.deviceLength(picture.width);
    const int64_t pictureHeight = window.zoom.deviceLength(picture.height);
    // The target columns the picture covers: [begin, end).
    const int begin = static_cast<int>(std::clamp<int64_t>(-window.left, 0, width));
    const int end = static_cast<int>(std::clamp<int64_t>(pictureWidth - window.left, begin, width));

    int64_t previousRow = -1; // the device row of the target row above, when it showed the picture
    for (int ty = 0; ty < target.height(); ++ty) {
        uint32_t* dst = target.Row(ty);
        const int64_t row = window.top + ty;
        if (row < 0 || row >= pictureHeight || begin == end) {
            std::fill(dst, dst + width, window.background);
            previousRow = -1;
            continue;
        }
        // Above 1:1 most target rows repeat the one above: same image row, and
        // neither of them a grid line.
        const bool repeatsAbove = previousRow >= 0 && window.zoom.log2 > 0 &&
                                  window.zoom.imageAt(previousRow) == window.zoom.imageAt(row) &&
                                  !(window.zoom.showsGrid() && (previousRow & (window.zoom.repeat() - 1)) == 0);
        if (repeatsAbove) {
            std::memcpy(dst, target.Row(ty - 1), sizeof(uint32_t) * static_cast<std::size_t>(width));
        } else {
            std::fill(dst, dst + begin, window.background);
            renderSpan(picture, window, row, window.left + begin, end - begin, dst + begin);
            std::fill(dst + end, dst + width, window.background);
        }
        previousRow = row;
    }
}
