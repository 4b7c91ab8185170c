#include "PngWriter.h"

#include <cstring>
#include <strings.h>

namespace {

constexpr std::size_t kBufferBytes = std::size_t{256} << 10;

} // namespace

PngFileWriter::PngFileWriter(std::string path, int32_t width, int32_t height, int channels)
    : m_path(std::move(path)), m_file(m_path)
{
    if (begin(width, height))
        m_encoder = std::make_unique<PngEncoder>(*this, width, height, channels);
}

PngFileWriter::PngFileWriter(std::string path, int32_t width, int32_t height,
                             const std::vector<PngEncoder::Colour>& palette, const std::vector<uint8_t>& alphas)
    : m_path(std::move(path)), m_file(m_path)
{
    if (begin(width, height))
        m_encoder = std::make_unique<PngEncoder>(*this, width, height, palette, alphas);
}

bool PngFileWriter::begin(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) {
        m_error = "cannot write " + m_path + ": the picture has no pixels";
        return false;
    }
    if (m_file.fd() < 0) {
        m_error = "cannot create a file in the folder of " + m_path + ": " + std::strerror(m_file.openError());
        return false;
    }
    m_buffer.reserve(kBufferBytes);
    return true;
}

PngFileWriter::~PngFileWriter() = default;

int PngFileWriter::write(const void* bytes, std::size_t count)
{
    if (m_buffer.size() + count > kBufferBytes)
        if (const int error = flush(); error != 0)
            return error;
    if (count >= kBufferBytes)
        return m_file.append(bytes, count);
    const auto* at = static_cast<const uint8_t*>(bytes);
    m_buffer.insert(m_buffer.end(), at, at + count);
    return 0;
}

int PngFileWriter::flush()
{
    const int error = m_file.append(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    return error;
}

void PngFileWriter::fail(const std::string& what)
{
    if (m_error.empty())
        m_error = "cannot write " + m_path + ": " + what;
}

void PngFileWriter::writeRows(const uint8_t* rows, int64_t count, int64_t stride)
{
    if (!m_error.empty())
        return;
    m_encoder->writeRows(rows, count, stride);
    if (m_encoder->sinkError() != 0)
        fail(std::strerror(m_encoder->sinkError()));
}

void PngFileWriter::writeIndexRows(const uint8_t* rows, int64_t count, int64_t stride)
{
    if (!m_error.empty())
        return;
    m_encoder->writeIndexRows(rows, count, stride);
    if (m_encoder->sinkError() != 0)
        fail(std::strerror(m_encoder->sinkError()));
}

std::string PngFileWriter::commit(bool sync)
{
    if (!m_error.empty())
        return m_error;
    if (const std::string error = m_encoder->error(); !error.empty()) {
        fail(error);
        return m_error;
    }
    if (const int error = flush(); error != 0)
        fail(std::strerror(error));
    else if (const int e = m_file.finish(sync); e != 0)
        fail(std::strerror(e));
    else if (const int e2 = m_file.commit(sync); e2 != 0)
        m_error = "cannot replace " + m_path + ": " + std::strerror(e2);
    return m_error;
}

bool HasPngExtension(const std::string& path)
{
    return path.size() >= 4 && ::strcasecmp(path.c_str() + path.size() - 4, ".png") == 0;
}
