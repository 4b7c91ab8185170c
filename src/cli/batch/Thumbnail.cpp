#include "batch/Thumbnail.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "png/PngEncoder.h"

namespace {

class Bytes final : public PngEncoder::Sink {
public:
    std::vector<uint8_t> bytes;
    int write(const void* data, std::size_t count) override
    {
        const auto* at = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), at, at + count);
        return 0;
    }
};

} // namespace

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
    if (kind == Kind::Darkest)
        m_darkest.assign(bytes, 255);
    else
        m_sums.assign(bytes, 0);
}

void Thumbnail::addRow(int64_t y, const uint8_t* row)
{
    if (m_kind == Kind::Darkest) {
        uint8_t* out = m_darkest.data() + (y / m_step) * m_width * m_channels;
        const auto lightness = [&](const uint8_t* p) {
            int sum = 0;
            for (int k = 0; k < m_channels; ++k)
                sum += p[k];
            return sum;
        };
        for (int64_t x = 0; x < m_sourceWidth; ++x) {
            uint8_t* kept = out + (x / m_step) * m_channels;
            const uint8_t* p = row + x * m_channels;
            if (lightness(p) < lightness(kept))
                std::memcpy(kept, p, static_cast<std::size_t>(m_channels));
        }
        return;
    }
    uint64_t* sums = m_sums.data() + (y / m_step) * m_width * m_channels;
    for (int32_t tx = 0; tx < m_width; ++tx) {
        const int64_t x0 = int64_t{tx} * m_step;
        const int64_t x1 = std::min<int64_t>(x0 + m_step, m_sourceWidth);
        for (int k = 0; k < m_channels; ++k) {
            uint64_t sum = 0;
            for (int64_t x = x0; x < x1; ++x)
                sum += row[x * m_channels + k];
            sums[tx * m_channels + k] += sum;
        }
    }
}

std::string Thumbnail::write(const std::string& path) const
{
    std::vector<uint8_t> pixels = m_darkest;
    pixels.resize(m_sums.size() + m_darkest.size());
    for (int32_t ty = 0; ty < m_height && !m_sums.empty(); ++ty) {
        const int64_t rows = std::min<int64_t>(m_step, m_sourceHeight - int64_t{ty} * m_step);
        for (int32_t tx = 0; tx < m_width; ++tx) {
            const int64_t columns = std::min<int64_t>(m_step, m_sourceWidth - int64_t{tx} * m_step);
            const int64_t count = rows * columns;
            const std::size_t at = (static_cast<std::size_t>(ty) * m_width + tx) * m_channels;
            for (int k = 0; k < m_channels; ++k)
                pixels[at + k] = static_cast<uint8_t>((m_sums[at + k] + count / 2) / count);
        }
    }
    Bytes png;
    PngEncoder encoder(png, m_width, m_height, m_channels);
    encoder.writeRows(pixels.data(), m_height, int64_t{m_width} * m_channels);
    if (std::string error = encoder.error(); !error.empty())
        return "cannot write " + path + ": " + error;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.bytes.data()), static_cast<std::streamsize>(png.bytes.size()));
    out.close();
    if (!out)
        return "cannot write " + path + ": " + std::strerror(errno != 0 ? errno : EIO);
    return {};
}
