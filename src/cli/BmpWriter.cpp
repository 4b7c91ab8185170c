#include "BmpWriter.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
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
        return "cannot write " + path + ": the picture has no pixels";
    if (kHeaderBytes + (int64_t{width} * 3 + 3) / 4 * 4 * height > std::numeric_limits<uint32_t>::max())
        return "cannot write " + path + ": the picture is too large for a BMP file";
    return {};
}

BmpFileWriter::BmpFileWriter(std::string path, int32_t width, int32_t height)
    : m_path(std::move(path)), m_height(height), m_lineBytes((int64_t{width} * 3 + 3) / 4 * 4)
{
    m_error = Refusal(m_path, width, height);
    if (!m_error.empty())
        return;
    const int64_t imageBytes = m_lineBytes * height;
    m_file = std::make_unique<TemporaryFile>(m_path);
    if (m_file->fd() < 0) {
        fail("create a file in the folder of", m_file->openError());
        return;
    }
    // The file gets its whole size at once: rows may then be written in any
    // order, and the fill bytes at their ends read as zero.
    const std::vector<uint8_t> header = headerBytes(width, height, imageBytes);
    if (::ftruncate(m_file->fd(), static_cast<off_t>(kHeaderBytes + imageBytes)) != 0)
        fail("write", errno);
    else if (const int error = WriteAt(m_file->fd(), header.data(), kHeaderBytes, 0); error != 0)
        fail("write", error);
}

BmpFileWriter::~BmpFileWriter() = default;

void BmpFileWriter::fail(const std::string& what, int error)
{
    std::lock_guard lock(m_errorMutex);
    if (m_error.empty())
        m_error = "cannot " + what + " " + m_path + ": " + std::strerror(error);
}

std::string BmpFileWriter::error() const
{
    std::lock_guard lock(m_errorMutex);
    return m_error;
}

void BmpFileWriter::writeLines(int64_t y0, int64_t count, const uint8_t* lines)
{
    if (!error().empty())
        return;
    // Picture row y is stored row height - 1 - y: the block's bottom row
    // comes first in the file.
    const int64_t firstStored = int64_t{m_height} - (y0 + count);
    if (const int e = WriteAt(m_file->fd(), lines, count * m_lineBytes, kHeaderBytes + firstStored * m_lineBytes); e != 0)
        fail("write", e);
}

std::string BmpFileWriter::commit(bool sync)
{
    if (std::string failure = error(); !failure.empty())
        return failure;
    if (const int e = m_file->finish(sync); e != 0)
        fail("write", e);
    else if (const int e2 = m_file->commit(sync); e2 != 0)
        fail("replace", e2);
    return error();
}
