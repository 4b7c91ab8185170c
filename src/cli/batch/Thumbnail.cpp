#include "batch/Thumbnail.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "png/PngEncoder.h"

ThumbnailSize ThumbnailSizeOf(int32_t width, int32_t height)
{
    const int64_t longer = std::max(width, height);
    const auto step = static_cast<int32_t>(std::max<int64_t>(1, (longer + kThumbnailSide - 1) / kThumbnailSide));
    return {static_cast<int32_t>((int64_t{width} + step - 1) / step), static_cast<int32_t>((int64_t{height} + step - 1) / step),
            step};
}

Thumbnail::Thumbnail(int32_t width, int32_t height, int channels, Kind kind)
    : m_sourceWidth(width), m_sourceHeight(height), m_channels(channels), m_kind(kind)
{
    const ThumbnailSize size = ThumbnailSizeOf(width, height);
    m_step = size.step;
    m_width = size.width;
    m_height = size.height;
    const std::size_t bytes = static_cast<std::size_t>(m_width) * m_height * channels;
    if (kind == Kind::Darkest) {
        m_darkest.assign(bytes, 255);
        m_lightness.assign(static_cast<std::size_t>(m_width) * m_height, UINT16_MAX);
    } else
        m_sums.assign(bytes, 0);
}

namespace {

// One picture row added to its thumbnail row: each thumbnail pixel's sums
// grow by every other pixel of its square in this row (Thumbnail::addRow
// takes every other row), a quarter of the work of every pixel, which a
// picture of a few hundred pixels across cannot tell from the whole.
template <int Channels>
void addSums(const uint8_t* row, int64_t width, int32_t step, int32_t thumbnailWidth, uint64_t* sums)
{
    for (int64_t tx = 0; tx < thumbnailWidth; ++tx) {
        const int64_t x0 = tx * step, x1 = std::min<int64_t>(x0 + step, width);
        uint32_t sum[Channels] = {};
        for (int64_t x = x0; x < x1; x += 2)
            for (int k = 0; k < Channels; ++k)
                sum[k] += row[x * Channels + k];
        for (int k = 0; k < Channels; ++k)
            sums[tx * Channels + k] += sum[k];
    }
}

// The same keeping each thumbnail pixel's darkest picture pixel (the
// smallest sum of channels) and that sum; every pixel is looked at, so that
// a single unmatched pixel of a map is never passed over.
template <int Channels>
void keepDarkest(const uint8_t* row, int64_t width, int32_t step, int32_t thumbnailWidth, uint8_t* kept,
                 uint16_t* lightness, std::vector<uint16_t>& rowLightness)
{
    rowLightness.resize(static_cast<std::size_t>(width));
    for (int64_t x = 0; x < width; ++x) {
        uint16_t light = 0;
        for (int k = 0; k < Channels; ++k)
            light = static_cast<uint16_t>(light + row[x * Channels + k]);
        rowLightness[static_cast<std::size_t>(x)] = light;
    }
    for (int64_t tx = 0; tx < thumbnailWidth; ++tx) {
        const int64_t x0 = tx * step, x1 = std::min<int64_t>(x0 + step, width);
        int64_t darkest = x0;
        for (int64_t x = x0 + 1; x < x1; ++x)
            darkest = rowLightness[static_cast<std::size_t>(x)] < rowLightness[static_cast<std::size_t>(darkest)] ? x
                                                                                                                  : darkest;
        if (rowLightness[static_cast<std::size_t>(darkest)] < lightness[tx]) {
            lightness[tx] = rowLightness[static_cast<std::size_t>(darkest)];
            std::memcpy(kept + tx * Channels, row + darkest * Channels, Channels);
        }
    }
}

} // namespace

void Thumbnail::addRow(int64_t y, const uint8_t* row)
{
    const int64_t ty = y / m_step;
    if (m_kind == Kind::Darkest) {
        uint8_t* kept = m_darkest.data() + ty * m_width * m_channels;
        uint16_t* lightness = m_lightness.data() + ty * m_width;
        if (m_channels == 4)
            keepDarkest<4>(row, m_sourceWidth, m_step, m_width, kept, lightness, m_rowLightness);
        else
            keepDarkest<3>(row, m_sourceWidth, m_step, m_width, kept, lightness, m_rowLightness);
        return;
    }
    if ((y % m_step) % 2 != 0)
        return;
    uint64_t* sums = m_sums.data() + ty * m_width * m_channels;
    if (m_channels == 4)
        addSums<4>(row, m_sourceWidth, m_step, m_width, sums);
    else
        addSums<3>(row, m_sourceWidth, m_step, m_width, sums);
}

std::vector<uint8_t> Thumbnail::pixels() const
{
    std::vector<uint8_t> pixels = m_darkest;
    pixels.resize(m_sums.size() + m_darkest.size());
    // Every other row and column of each square was summed.
    for (int32_t ty = 0; ty < m_height && !m_sums.empty(); ++ty) {
        const int64_t rows = (std::min<int64_t>(m_step, m_sourceHeight - int64_t{ty} * m_step) + 1) / 2;
        for (int32_t tx = 0; tx < m_width; ++tx) {
            const int64_t columns = (std::min<int64_t>(m_step, m_sourceWidth - int64_t{tx} * m_step) + 1) / 2;
            const int64_t count = rows * columns;
            const std::size_t at = (static_cast<std::size_t>(ty) * m_width + tx) * m_channels;
            // The sums of squares up to 8192 pixels across fit 32 bits (255
            // for each of at most 4096 x 4096 samples), and divide faster so.
            for (int k = 0; k < m_channels; ++k)
                pixels[at + k] = m_step <= 8192 ? static_cast<uint8_t>((static_cast<uint32_t>(m_sums[at + k]) +
                                                                        static_cast<uint32_t>(count) / 2) /
                                                                       static_cast<uint32_t>(count))
                                                : static_cast<uint8_t>((m_sums[at + k] + count / 2) / count);
        }
    }
    return pixels;
}

std::string WriteThumbnail(const std::string& path, const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                           int channels)
{
    PngEncoder::MemorySink png;
    PngEncoder encoder(png, width, height, channels);
    encoder.writeRows(pixels.data(), height, int64_t{width} * channels);
    if (std::string error = encoder.error(); !error.empty())
        return "cannot write " + path + ": " + error;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.bytes.data()), static_cast<std::streamsize>(png.bytes.size()));
    out.close();
    if (!out)
        return "cannot write " + path + ": " + std::strerror(errno != 0 ? errno : EIO);
    return {};
}
