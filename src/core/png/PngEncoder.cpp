#include "png/PngEncoder.h"

#include <spng.h>

#include <cstring>

struct PngEncoder::Context {
    spng_ctx* context = nullptr;
    ~Context()
    {
        if (context != nullptr)
            spng_ctx_free(context);
    }
};

PngEncoder::PngEncoder(Sink& sink, int32_t width, int32_t height, int channels)
    : m_sink(sink), m_width(width), m_height(height), m_channels(channels),
      m_row(new uint8_t[static_cast<std::size_t>(width) * channels]), m_context(std::make_unique<Context>())
{
    spng_ctx* c = m_context->context = spng_ctx_new(SPNG_CTX_ENCODER);
    if (c == nullptr) {
        m_code = SPNG_EMEM;
        return;
    }
    spng_ihdr header{};
    header.width = static_cast<uint32_t>(width);
    header.height = static_cast<uint32_t>(height);
    header.bit_depth = 8;
    header.color_type = channels == 4 ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
    int code = spng_set_png_stream(c, &PngEncoder::write, this);
    if (code == 0)
        code = spng_set_ihdr(c, &header);
    if (code == 0)
        code = spng_set_option(c, SPNG_IMG_COMPRESSION_LEVEL, 1);
    // The Up filter: cheap to choose, and it turns the rows that repeat the
    // row above (most of a map) into zeros.
    if (code == 0)
        code = spng_set_option(c, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_UP);
    if (code == 0)
        code = spng_encode_image(c, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    m_code = code;
}

PngEncoder::~PngEncoder() = default;

int PngEncoder::write(spng_ctx*, void* user, void* bytes, std::size_t count)
{
    auto* self = static_cast<PngEncoder*>(user);
    if (self->m_sinkError == 0)
        self->m_sinkError = self->m_sink.write(bytes, count);
    return self->m_sinkError == 0 ? 0 : SPNG_IO_ERROR;
}

void PngEncoder::writeRows(const uint8_t* rows, int64_t count, int64_t stride)
{
    const std::size_t rowBytes = static_cast<std::size_t>(m_width) * m_channels;
    for (int64_t i = 0; i < count && m_code == 0; ++i) {
        // PNG stores red first.
        const uint8_t* in = rows + i * stride;
        uint8_t* out = m_row.get();
        std::memcpy(out, in, rowBytes);
        for (int64_t x = 0; x < m_width; ++x)
            std::swap(out[x * m_channels], out[x * m_channels + 2]);
        const int code = spng_encode_row(m_context->context, out, rowBytes);
        ++m_rowsWritten;
        // The last row ends the image, and libspng says so.
        if (code != 0 && !(code == SPNG_EOI && m_rowsWritten == m_height))
            m_code = code;
    }
}

std::string PngEncoder::error() const
{
    if (m_sinkError != 0)
        return std::strerror(m_sinkError);
    if (m_code != 0)
        return std::string("PNG encoder: ") + spng_strerror(m_code);
    if (m_rowsWritten != m_height)
        return "PNG encoder: the picture lacks rows";
    return {};
}
