#include "BmpWriter.h"

#include <limits>
#include <vector>

namespace {

constexpr int64_t kHeaderBytes = 14 + 40;

void put16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void put32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The two headers of a bottom-up 24-bit file (positive height).
std::vector<uint8_t> headerBytes(int32_t width, int32_t height, int64_t imageBytes)
{
    std::vector<uint8_t> header(kHeaderBytes, 0);
    header[0] = 'B';
    header[1] = 'M';
    put32(&header[2], static_cast<uint32_t>(kHeaderBytes + imageBytes));
    put32(&header[10], static_cast<uint32_t>(kHeaderBytes));
    put32(&header[14], 40);
    put32(&header[18], static_cast<uint32_t>(width));
    put32(&header[22], static_cast<uint32_t>(height));
    put16(&header[26], 1);
    put16(&header[28], 24);
    put32(&header[34], static_cast<uint32_t>(imageBytes));
    put32(&header[38], 2835); // 72 dots per inch, in dots per metre
    put32(&header[42], 2835);
    return header;
}

} // namespace

std::string BmpFileWriter::Refusal(const std::string& path, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return CannotWriteText(path, "the picture has no pixels");
    if (kHeaderBytes + (int64_t{width} * 3 + 3) / 4 * 4 * height > std::numeric_limits<uint32_t>::max())
        return CannotWriteText(path, "the picture is too large for a BMP file");
    return {};
}

BmpFileWriter::BmpFileWriter(std::string path, int32_t width, int32_t height)
    : m_path(std::move(path)), m_height(height), m_lineBytes((int64_t{width} * 3 + 3) / 4 * 4)
{
    m_refusal = Refusal(m_path, width, height);
    if (!m_refusal.empty())
        return;
    const int64_t imageBytes = m_lineBytes * height;
    m_file = std::make_unique<AtomicFile>(m_path);
    // The file gets its whole size at once: rows may then be written in any
    // order, and the fill bytes at their ends read as zero.
    const std::vector<uint8_t> header = headerBytes(width, height, imageBytes);
    m_file->resize(kHeaderBytes + imageBytes);
    m_file->writeAt(header.data(), kHeaderBytes, 0);
}

BmpFileWriter::~BmpFileWriter() = default;

std::string BmpFileWriter::error() const
{
    return m_file ? m_file->error() : m_refusal;
}

void BmpFileWriter::writeLines(int64_t y0, int64_t count, const uint8_t* lines)
{
    if (!m_file)
        return;
    // Picture row y is stored row height - 1 - y: the block's bottom row
    // comes first in the file.
    const int64_t firstStored = int64_t{m_height} - (y0 + count);
    m_file->writeAt(lines, count * m_lineBytes, kHeaderBytes + firstStored * m_lineBytes);
}

std::string BmpFileWriter::commit(bool sync)
{
    return m_file ? m_file->commit(sync) : m_refusal;
}
