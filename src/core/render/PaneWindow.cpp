// A window onto a zoomed pane picture. Each target row comes from one buffer
// row. At powers of two: at 1:1 the rows are rendered as they are; above 1
// the image pixels a row covers are rendered a block at a time and each
// repeated; below 1 the rows sample every n-th pixel. At a factor between
// powers the device columns' image columns are listed once and each row is
// gathered from them. Above 1 a target row showing the same image row as the
// one above is a copy of it. Below 1 the map and masked pictures, given the
// map's pyramid, show a device pixel unmatched when any pixel it covers is
// (read from flags worked out before for the zoom, when given them).

#include "render/PaneWindow.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <vector>

#include "render/ChannelRules.h"
#include "render/RenderRows.h"
#include "render/UnmatchedSpan.h"

static_assert(-kMinZoomLog2 < MapPyramid::kLevels, "the pyramid reaches the smallest zoom");

namespace {

// Image pixels rendered at once before being repeated.
constexpr int kBlockPixels = 256;

constexpr uint32_t kMatchedPixel = PixelFromChannels(MapChannel(1), MapChannel(1), MapChannel(1));
constexpr uint32_t kUnmatchedPixel = PixelFromChannels(MapChannel(0), MapChannel(0), MapChannel(0));
constexpr uint32_t kMaskedPixel = PixelFromChannels(MaskedChannel(0, 0), MaskedChannel(0, 0), MaskedChannel(0, 0));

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
    // The map's pyramid, for the map's two pictures when it is of this map,
    // and the flags worked out from it before for a zoom.
    const MapPyramid* unmatched = nullptr;
    const ZoomedUnmatched* zoomed = nullptr;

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

    // Renders `count` target pixels of image row y from the image columns listed.
    void rowAt(int64_t y, const int32_t* columns, uint32_t* dst, int count) const
    {
        switch (kind) {
        case PanePicture::FirstImage:
        case PanePicture::SecondImage:
            render_rows::SlotRowAt(main.row(y), main.bytesPerPixel, columns, dst, count);
            break;
        case PanePicture::ComparisonMap:
            render_rows::MapRowAt(main.row(y), main.bytesPerPixel, columns, dst, count);
            break;
        case PanePicture::MaskedImage:
            render_rows::MaskedRowAt(main.row(y), main.bytesPerPixel, masked.row(y), masked.bytesPerPixel, columns,
                                     dst, count);
            break;
        }
    }
};

Picture pictureOf(const PaneImages& images, PanePicture kind)
{
    Picture picture{kind, PictureImage(images, kind), {}, 0, 0, nullptr, nullptr};
    if (kind == PanePicture::MaskedImage)
        picture.masked = images.first;
    if (usable(picture.main) && (kind != PanePicture::MaskedImage || usable(picture.masked))) {
        picture.width = std::max(0, picture.main.width);
        picture.height = std::max(0, picture.main.height);
    }
    const MapPyramid* pyramid = images.unmatched;
    const bool ofTheMap = kind == PanePicture::ComparisonMap || kind == PanePicture::MaskedImage;
    if (ofTheMap && pyramid != nullptr && !pyramid->empty() && pyramid->width(0) == picture.width &&
        pyramid->height(0) == picture.height)
        picture.unmatched = pyramid;
    if (picture.unmatched != nullptr)
        picture.zoomed = images.zoomedUnmatched;
    return picture;
}

// Device columns [first, first + count) of image row y at a power of two
// above 1:1: each image pixel repeated, the first device column of each image
// pixel the grid's when it shows.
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

// The device columns of the picture a target shows, [first, first + count),
// and what each row of them needs besides the picture's own rows.
class Span {
public:
    Span(const Picture& picture, const PaneWindow& window, int64_t first, int count)
        : m_picture(picture), m_window(window), m_first(first), m_count(count)
    {
        const PaneZoom zoom = window.zoom;
        if (!zoom.isPowerOfTwo()) {
            // Each device column's image column, and where the next would start.
            m_columns.resize(static_cast<std::size_t>(count) + 1);
            ImagePositions(zoom, first, count, m_columns.data());
        }
        if (picture.unmatched != nullptr && zoom.factor() < 1) {
            if (picture.zoomed != nullptr && picture.zoomed->of(picture.width, picture.height, zoom))
                m_unmatched.emplace(*picture.zoomed, first, count);
            else
                m_unmatched.emplace(*picture.unmatched, zoom, first, count, m_columns.data());
            m_flags.resize(static_cast<std::size_t>(count));
        }
    }

    // Device row `row` of the picture into dst[0 .. count).
    void render(int64_t row, uint32_t* dst)
    {
        const PaneZoom zoom = m_window.zoom;
        if (zoom.showsGrid() && zoom.startsImagePixel(row)) {
            std::fill(dst, dst + m_count, m_window.grid);
            return;
        }
        const int64_t y = zoom.imageAt(row);
        if (m_unmatched)
            renderUnmatched(row, y, dst);
        else if (!zoom.isPowerOfTwo())
            renderListed(y, dst);
        else if (zoom.log2 > 0)
            renderRepeatedSpan(m_picture, m_window, y, m_first, m_count, dst);
        else
            m_picture.row(zoom.imageAt(m_first), y, zoom.step(), dst, m_count);
    }

private:
    // At a factor between powers: the listed columns, and above 1 the grid on
    // the first device column of each image pixel.
    void renderListed(int64_t y, uint32_t* dst) const
    {
        m_picture.rowAt(y, m_columns.data(), dst, m_count);
        if (!m_window.zoom.showsGrid())
            return;
        for (int i = 0; i < m_count; ++i)
            if (m_window.zoom.startsImagePixel(m_first + i))
                dst[i] = m_window.grid;
    }

    // Below 1 from the pyramid: the map black where a device pixel covers an
    // unmatched pixel and white elsewhere; the masked picture grey there and
    // the first image's pixel elsewhere.
    void renderUnmatched(int64_t row, int64_t y, uint32_t* dst)
    {
        m_unmatched->flags(row, m_flags.data());
        // Without branches: on a busy map a device pixel's flag is a coin toss.
        const auto mask = [this](int i) { return 0u - uint32_t{m_flags[static_cast<std::size_t>(i)]}; };
        if (m_picture.kind == PanePicture::ComparisonMap) {
            for (int i = 0; i < m_count; ++i)
                dst[i] = kMatchedPixel ^ (mask(i) & (kMatchedPixel ^ kUnmatchedPixel));
            return;
        }
        const ImageDesc& first = m_picture.masked;
        if (m_window.zoom.isPowerOfTwo())
            render_rows::SlotRow(pixelAt(first, m_window.zoom.imageAt(m_first), y), first.bytesPerPixel,
                                 m_window.zoom.step(), dst, m_count);
        else
            render_rows::SlotRowAt(first.row(y), first.bytesPerPixel, m_columns.data(), dst, m_count);
        for (int i = 0; i < m_count; ++i)
            dst[i] ^= mask(i) & (dst[i] ^ kMaskedPixel);
    }

    const Picture& m_picture;
    const PaneWindow& m_window;
    int64_t m_first;
    int m_count;
    std::vector<int32_t> m_columns;
    std::optional<UnmatchedSpan> m_unmatched;
    std::vector<uint8_t> m_flags;
};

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
    const PaneZoom zoom = window.zoom;
    const int width = target.width();
    const int64_t pictureWidth = zoom.deviceLength(picture.width);
    const int64_t pictureHeight = zoom.deviceLength(picture.height);
    // The target columns the picture covers: [begin, end).
    const int begin = static_cast<int>(std::clamp<int64_t>(-window.left, 0, width));
    const int end = static_cast<int>(std::clamp<int64_t>(pictureWidth - window.left, begin, width));
    std::optional<Span> span;
    if (begin < end)
        span.emplace(picture, window, window.left + begin, end - begin);
    const bool magnifies = zoom.isPowerOfTwo() ? zoom.log2 > 0 : zoom.log2 >= 0;

    int64_t previousRow = -1; // the device row of the target row above, when it showed the picture
    for (int ty = 0; ty < target.height(); ++ty) {
        uint32_t* dst = target.Row(ty);
        const int64_t row = window.top + ty;
        if (row < 0 || row >= pictureHeight || !span) {
            std::fill(dst, dst + width, window.background);
            previousRow = -1;
            continue;
        }
        // Above 1:1 most target rows repeat the one above: same image row, and
        // neither of them a grid line.
        const bool repeatsAbove = previousRow >= 0 && magnifies && zoom.imageAt(previousRow) == zoom.imageAt(row) &&
                                  !(zoom.showsGrid() && zoom.startsImagePixel(previousRow));
        if (repeatsAbove) {
            std::memcpy(dst, target.Row(ty - 1), sizeof(uint32_t) * static_cast<std::size_t>(width));
        } else {
            std::fill(dst, dst + begin, window.background);
            span->render(row, dst + begin);
            std::fill(dst + end, dst + width, window.background);
        }
        previousRow = row;
    }
}
