/*
 * Connects a PngEncoder to an AtomicFile through a buffer. Rows go to the encoder, which hands its
 * bytes back through write(), and these reach the file when the buffer fills or at commit(). An
 * m_encoder exists only if begin() succeeded, so the other methods test it before they touch
 * m_file.
 */
#include "PngWriter.h"

#include <cstring>
#include <strings.h>

namespace {

constexpr std::size_t kBufferBytes = std::size_t{256} << 10;

} // namespace

PngFileWriter::PngFileWriter(std::string path, int32_t width, int32_t height, int channels) : m_path(std::move(path))
{
    // The encoder gets this object as its sink, so begin() must have made the file and the buffer
    // first.
    if (begin(width, height))
        m_encoder = std::make_unique<PngEncoder>(*this, width, height, channels);
}

PngFileWriter::PngFileWriter(std::string path, int32_t width, int32_t height,
                             const std::vector<PngEncoder::Colour>& palette, const std::vector<uint8_t>& alphas)
    : m_path(std::move(path))
{
    if (begin(width, height))
        m_encoder = std::make_unique<PngEncoder>(*this, width, height, palette, alphas);
}

bool PngFileWriter::begin(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) {
        m_refusal = CannotWriteText(m_path, "the picture has no pixels");
        return false;
    }
    m_file = std::make_unique<AtomicFile>(m_path);
    if (m_file->failed())
        return false;
    m_buffer.reserve(kBufferBytes);
    return true;
}

PngFileWriter::~PngFileWriter() = default;

std::string PngFileWriter::error() const
{
    // Without a file the only possible failure is the refusal begin() stored.
    return m_file ? m_file->error() : m_refusal;
}

int PngFileWriter::write(const void* bytes, std::size_t count)
{
    // Flushing first keeps the bytes in order, also for a large piece that skips the buffer. With
    // 200 KiB waiting, a piece of 100 KiB would exceed 256 KiB, so the 200 go out and the 100 are
    // buffered.
    if (m_buffer.size() + count > kBufferBytes)
        if (const int error = flush(); error != 0)
            return error;
    if (count >= kBufferBytes)
        return m_file->append(bytes, count);
    const auto* at = static_cast<const uint8_t*>(bytes);
    m_buffer.insert(m_buffer.end(), at, at + count);
    return 0;
}

int PngFileWriter::flush()
{
    const int error = m_file->append(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    return error;
}

void PngFileWriter::keepSinkError()
{
    if (m_encoder->sinkError() != 0)
        m_file->fail(std::strerror(m_encoder->sinkError()));
}

void PngFileWriter::writeRows(const uint8_t* rows, int64_t count, int64_t stride)
{
    if (!m_encoder || m_file->failed())
        return;
    m_encoder->writeRows(rows, count, stride);
    keepSinkError();
}

void PngFileWriter::writeIndexRows(const uint8_t* rows, int64_t count, int64_t stride)
{
    if (!m_encoder || m_file->failed())
        return;
    m_encoder->writeIndexRows(rows, count, stride);
    keepSinkError();
}

std::string PngFileWriter::commit(bool sync)
{
    if (!m_encoder)
        return error();
    // An encoder error is passed to the file before its commit, which would otherwise know nothing
    // of it.
    if (const std::string error = m_encoder->error(); !error.empty())
        m_file->fail(error);
    flush();
    return m_file->commit(sync);
}

bool HasPngExtension(const std::string& path)
{
    // The length test comes first, as a shorter path would put the pointer before the string's
    // start.
    return path.size() >= 4 && ::strcasecmp(path.c_str() + path.size() - 4, ".png") == 0;
}
