#include "batch/Thumbnail.h"

#include <algorithm>

#include "AtomicFile.h"
#include "encode/PngWholeEncoder.h"

namespace {

// A picture is cropped when the whole of it would fill less than a third of
// the box across or down.
constexpr int64_t kCropRatio = 3;
// A cropped picture's thumbnail is made whole before it is cut; past this
// length it is made at a smaller scale, so that its memory stays bounded
// however long the picture.
constexpr int64_t kMostStripLength = 4096;

int64_t stepsToFit(int64_t length, int64_t box)
{
    return std::max<int64_t>(1, (length + box - 1) / box);
}

int32_t thumbnailLength(int64_t length, int64_t step)
{
    return static_cast<int32_t>((length + step - 1) / step);
}

} // namespace

ThumbnailLayout ThumbnailLayoutOf(int32_t width, int32_t height)
{
    const int64_t across = stepsToFit(width, kThumbnailWidth), down = stepsToFit(height, kThumbnailHeight);
    const int64_t whole = std::max(across, down), shorter = std::min(across, down);
    const bool crop = whole > kCropRatio * shorter;
    const int64_t longer = std::max(width, height);
    const int64_t step = crop ? std::max(shorter, stepsToFit(longer, kMostStripLength)) : whole;
    ThumbnailLayout layout{static_cast<int32_t>(step), thumbnailLength(width, step), thumbnailLength(height, step), crop,
                           0, 0};
    layout.keptWidth = std::min(layout.width, kThumbnailWidth);
    layout.keptHeight = std::min(layout.height, kThumbnailHeight);
    return layout;
}

ThumbnailWindow ThumbnailWindowAround(const ThumbnailLayout& layout, int64_t x, int64_t y)
{
    const auto place = [&](int64_t centre, int32_t kept, int32_t whole) {
        return static_cast<int32_t>(std::clamp<int64_t>(centre / layout.step - kept / 2, 0, whole - kept));
    };
    return {place(x, layout.keptWidth, layout.width), place(y, layout.keptHeight, layout.height), layout.keptWidth,
            layout.keptHeight};
}

std::vector<uint8_t> CutWindow(const std::vector<uint8_t>& pixels, int32_t width, int channels,
                               const ThumbnailWindow& window)
{
    const auto rowBytes = static_cast<std::size_t>(window.width) * static_cast<std::size_t>(channels);
    std::vector<uint8_t> cut(rowBytes * static_cast<std::size_t>(window.height));
    for (int32_t row = 0; row < window.height; ++row) {
        const std::size_t from =
            (static_cast<std::size_t>(window.y + row) * static_cast<std::size_t>(width) + static_cast<std::size_t>(window.x)) *
            static_cast<std::size_t>(channels);
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(from), rowBytes,
                    cut.begin() + static_cast<std::ptrdiff_t>(row * rowBytes));
    }
    return cut;
}

Thumbnail::Thumbnail(int32_t width, int32_t height, int channels, Kind kind)
    : m_sourceWidth(width), m_sourceHeight(height), m_channels(channels), m_kind(kind),
      m_layout(ThumbnailLayoutOf(width, height))
{
    m_step = m_layout.step;
    m_width = m_layout.width;
    const auto columns = static_cast<std::size_t>(int64_t{width} * channels);
    m_narrowSums = m_step <= kNarrowSteps;
    if (kind == Kind::Smallest)
        m_columnSmallest.assign(columns, UINT8_MAX);
    else if (m_narrowSums)
        m_columnSums16.assign(columns, 0);
    else
        m_columnSums.assign(columns, 0);
    m_pixels.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_layout.height) *
                        static_cast<std::size_t>(channels),
                    0);
}

namespace {

// A band's columns folded into its row of thumbnail pixels, `step` columns
// of Channels bytes to a pixel. The rounded quotient comes from a multiply
// by the reciprocal, corrected by one where the double is off: a division
// per channel and pixel would cost more than the rest of the thumbnail.
template <int Channels, class Sum>
void foldSums(const Sum* sums, int64_t width, int32_t step, int64_t rows, int32_t thumbnailWidth, uint8_t* out)
{
    for (int64_t tx = 0; tx < thumbnailWidth; ++tx) {
        const int64_t x0 = tx * step, x1 = std::min<int64_t>(x0 + step, width);
        uint64_t sum[Channels] = {};
        for (int64_t x = x0; x < x1; ++x)
            for (int k = 0; k < Channels; ++k)
                sum[k] += sums[x * Channels + k];
        const auto count = static_cast<uint64_t>(rows * (x1 - x0));
        const double inverse = 1.0 / static_cast<double>(count);
        for (int k = 0; k < Channels; ++k) {
            const uint64_t n = sum[k] + count / 2;
            auto q = static_cast<uint64_t>(static_cast<double>(n) * inverse);
            q -= q * count > n;
            q += (q + 1) * count <= n;
            out[tx * Channels + k] = static_cast<uint8_t>(q);
        }
    }
}

template <class Sum>
void addColumns(const uint8_t* __restrict row, std::size_t columns, Sum* __restrict sums)
{
    for (std::size_t i = 0; i < columns; ++i)
        sums[i] = static_cast<Sum>(sums[i] + row[i]);
}

void foldSmallest(const uint8_t* smallest, int64_t width, int32_t step, int32_t thumbnailWidth, uint8_t* out)
{
    for (int64_t tx = 0; tx < thumbnailWidth; ++tx) {
        const int64_t x0 = tx * step, x1 = std::min<int64_t>(x0 + step, width);
        out[tx] = *std::min_element(smallest + x0, smallest + x1);
    }
}

} // namespace

// Each row goes into the band's columns, a pass over the row that the
// compiler vectorises; the columns are folded into thumbnail pixels once
// a band, so the cost of a thumbnail is about one read of the picture.
// A column's sum fits 16 bits up to kNarrowSteps rows (255 for each), which
// adds twice the bytes at once, and 64 bits always (a step of a picture
// billions of rows tall is more than 32 bits hold).
void Thumbnail::addRow(int64_t y, const uint8_t* row)
{
    const std::size_t columns = static_cast<std::size_t>(int64_t{m_sourceWidth} * m_channels);
    if (m_kind == Kind::Smallest) {
        uint8_t* smallest = m_columnSmallest.data();
        for (std::size_t i = 0; i < columns; ++i)
            smallest[i] = std::min(smallest[i], row[i]);
    } else if (m_narrowSums) {
        addColumns(row, columns, m_columnSums16.data());
    } else {
        addColumns(row, columns, m_columnSums.data());
    }
    if ((y + 1) % m_step == 0 || y + 1 == m_sourceHeight)
        finishBand(static_cast<int32_t>(y / m_step));
}

void Thumbnail::finishBand(int32_t ty)
{
    const int64_t rows = std::min<int64_t>(m_step, m_sourceHeight - int64_t{ty} * m_step);
    uint8_t* out = m_pixels.data() + static_cast<std::size_t>(ty) * m_width * m_channels;
    if (m_kind == Kind::Smallest) {
        foldSmallest(m_columnSmallest.data(), m_sourceWidth, m_step, m_width, out);
        std::fill(m_columnSmallest.begin(), m_columnSmallest.end(), UINT8_MAX);
        return;
    }
    if (m_narrowSums && m_channels == 4)
        foldSums<4>(m_columnSums16.data(), m_sourceWidth, m_step, rows, m_width, out);
    else if (m_narrowSums)
        foldSums<3>(m_columnSums16.data(), m_sourceWidth, m_step, rows, m_width, out);
    else if (m_channels == 4)
        foldSums<4>(m_columnSums.data(), m_sourceWidth, m_step, rows, m_width, out);
    else
        foldSums<3>(m_columnSums.data(), m_sourceWidth, m_step, rows, m_width, out);
    std::fill(m_columnSums.begin(), m_columnSums.end(), 0);
    std::fill(m_columnSums16.begin(), m_columnSums16.end(), 0);
}

std::string WriteThumbnail(const std::string& path, const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                           int channels)
{
    std::string error;
    const std::vector<uint8_t> png = EncodePngWhole(pixels.data(), width, height, channels, error);
    if (!error.empty())
        return CannotWriteText(path, error);
    return WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), false);
}
