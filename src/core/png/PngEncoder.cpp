/*
 * Streams blue-first rows into a PNG through libspng's progressive encoder, which hands its output
 * to the Sink through write(). A constructor sizes m_row and has start() set up the header and
 * options; writeRows() then turns each row into file order with fileRow() and encodes it. The
 * first encoder failure stays in m_code and stops further rows, while a sink failure is kept apart
 * in m_sinkError. error() is meaningful once all rows are in, because it also reports a short
 * picture.
 */
#include "png/PngEncoder.h"

#include <spng.h>

#include "png/ChannelOrder.h"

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
    : m_sink(sink), m_width(width), m_height(height), m_channels(channels), m_context(std::make_unique<Context>())
{
    m_row.resize(static_cast<std::size_t>(width) * channels);
    start(channels == 4 ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR, 8);
}

PngEncoder::PngEncoder(Sink& sink, int32_t width, int32_t height, const std::vector<Colour>& palette)
    : m_sink(sink), m_width(width), m_height(height), m_channels(3), m_context(std::make_unique<Context>())
{
    // Packed blue in the low byte, the same way fileRow() packs a pixel, so that a colour matches
    // by one integer comparison.
    for (const Colour& c : palette)
        m_palette.push_back(uint32_t{c[0]} | uint32_t{c[1]} << 8 | uint32_t{c[2]} << 16);
    // Two bits a pixel, rounded up to whole bytes: a width of 5 takes (5 + 3) / 4 = 2 bytes.
    m_row.resize((static_cast<std::size_t>(width) + 3) / 4);
    start(SPNG_COLOR_TYPE_INDEXED, 2);
    spng_plte plte{};
    plte.n_entries = static_cast<uint32_t>(palette.size());
    for (std::size_t i = 0; i < palette.size(); ++i) {
        plte.entries[i].red = palette[i][2];
        plte.entries[i].green = palette[i][1];
        plte.entries[i].blue = palette[i][0];
    }
    if (m_code == 0 && palette.size() <= 4)
        m_code = spng_set_plte(m_context->context, &plte);
    else if (m_code == 0)
        m_code = SPNG_EPLTE_IDX;
    if (m_code == 0)
        m_code = spng_encode_image(m_context->context, nullptr, 0, SPNG_FMT_PNG,
                                   SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
}

void PngEncoder::start(uint8_t colourType, uint8_t bitDepth)
{
    // Stored in m_context before anything can fail, so that Context frees it on every path.
    spng_ctx* c = m_context->context = spng_ctx_new(SPNG_CTX_ENCODER);
    if (c == nullptr) {
        m_code = SPNG_EMEM;
        return;
    }
    spng_ihdr header{};
    header.width = static_cast<uint32_t>(m_width);
    header.height = static_cast<uint32_t>(m_height);
    header.bit_depth = bitDepth;
    header.color_type = colourType;
    // libspng keeps this pointer for later writes, so the encoder must stay at its address while
    // rows are written.
    int code = spng_set_png_stream(c, &PngEncoder::write, this);
    if (code == 0)
        code = spng_set_ihdr(c, &header);
    if (code == 0)
        code = spng_set_option(c, SPNG_IMG_COMPRESSION_LEVEL, 1);
    // No filter: choosing one costs a third of the time, and deflate finds
    // the runs of the pictures written here unfiltered.
    if (code == 0)
        code = spng_set_option(c, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_NONE);
    // A palette picture has its palette set before the image starts.
    if (code == 0 && colourType != SPNG_COLOR_TYPE_INDEXED)
        code = spng_encode_image(c, nullptr, 0, SPNG_FMT_PNG, SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    m_code = code;
}

// Defaulted here because Context is complete only in this file, which unique_ptr needs to delete
// it.
PngEncoder::~PngEncoder() = default;

int PngEncoder::write(spng_ctx*, void* user, void* bytes, std::size_t count)
{
    auto* self = static_cast<PngEncoder*>(user);
    // After its first error the sink is not called again, and that error is the one kept.
    if (self->m_sinkError == 0)
        self->m_sinkError = self->m_sink.write(bytes, count);
    return self->m_sinkError == 0 ? 0 : SPNG_IO_ERROR;
}

void PngEncoder::fileRow(const uint8_t* in)
{
    uint8_t* out = m_row.data();
    if (m_palette.empty()) {
        if (m_channels == 3) {
            ExchangeRedBlue3(in, out, m_width);
        } else {
            std::memcpy(out, in, m_row.size());
            ExchangeRedBlue4(out, m_width);
        }
        return;
    }
    // Four pixels a byte, the first in the high bits.
    const auto indexOf = [&](int64_t x) {
        const uint32_t colour = uint32_t{in[3 * x]} | uint32_t{in[3 * x + 1]} << 8 | uint32_t{in[3 * x + 2]} << 16;
        uint32_t index = 0;
        // Entry 0 is not compared: it is what a colour outside the palette falls back to. Among
        // duplicates the last entry wins.
        for (std::size_t i = 1; i < m_palette.size(); ++i)
            index = m_palette[i] == colour ? static_cast<uint32_t>(i) : index;
        return index;
    };
    for (int64_t at = 0; at < static_cast<int64_t>(m_row.size()); ++at) {
        uint32_t packed = 0;
        for (int64_t j = 0; j < 4; ++j) {
            const int64_t x = 4 * at + j;
            // Places past the width are filled with index 0. Indices 1, 2, 3, 0 pack as 01 10 11
            // 00, which is 0x6C.
            packed |= (x < m_width ? indexOf(x) : 0) << (6 - 2 * j);
        }
        out[at] = static_cast<uint8_t>(packed);
    }
}

void PngEncoder::writeRows(const uint8_t* rows, int64_t count, int64_t stride)
{
    for (int64_t i = 0; i < count && m_code == 0; ++i) {
        fileRow(rows + i * stride);
        const int code = spng_encode_row(m_context->context, m_row.data(), m_row.size());
        // Counted before the check, so that SPNG_EOI is accepted on the row that reaches m_height
        // and is an error on an earlier one.
        ++m_rowsWritten;
        // The last row ends the image, and libspng says so.
        if (code != 0 && !(code == SPNG_EOI && m_rowsWritten == m_height))
            m_code = code;
    }
}

std::string PngEncoder::error() const
{
    // Asked first, since libspng sees a sink failure only as SPNG_IO_ERROR, which hides the cause.
    if (m_sinkError != 0)
        return std::strerror(m_sinkError);
    if (m_code != 0)
        return std::string("PNG encoder: ") + spng_strerror(m_code);
    if (m_rowsWritten != m_height)
        return "PNG encoder: the picture lacks rows";
    return {};
}
