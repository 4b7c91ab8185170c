/*
 * Turns rows of blue-first pixels into a PNG, with libspng compressing them and passing the bytes
 * to a Sink. A constructor configures the encoder and starts the image; each row is then converted
 * into m_row, one buffer reused throughout, and encoded. Rows must come top first, as many in
 * total as the height. A failure is kept in m_code, perhaps already by a constructor; it stops the
 * row writers and is reported by error(), to be asked after the last row.
 */
#include "encode/PngEncoder.h"

#include <spng.h>

#include "base/ChannelOrder.h"

#include <algorithm>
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

PngEncoder::PngEncoder(Sink& sink, int32_t width, int32_t height, const std::vector<Colour>& palette,
                       const std::vector<uint8_t>& alphas)
    : m_sink(sink), m_width(width), m_height(height), m_channels(3), m_bits(palette.size() <= 2 ? 1 : 2),
      m_context(std::make_unique<Context>())
{
    // Entry {1, 2, 3} becomes 0x030201, the value fileRow forms from a pixel of those bytes, so
    // one comparison settles all three channels.
    for (const Colour& c : palette)
        m_palette.push_back(uint32_t{c[0]} | uint32_t{c[1]} << 8 | uint32_t{c[2]} << 16);
    m_indices.resize(static_cast<std::size_t>(width));
    // Rounded up to whole bytes: 5 pixels of 2 bits are 10 bits, so 2 bytes.
    m_row.resize((static_cast<std::size_t>(width) * m_bits + 7) / 8);
    start(SPNG_COLOR_TYPE_INDEXED, static_cast<uint8_t>(m_bits));
    if (m_code != 0)
        return;
    // fileRow copies the palette into four words and takes an empty one to mean truecolour, so
    // neither size may reach it. The code set here keeps writeRows from calling it.
    if (palette.empty() || palette.size() > 4 || (!alphas.empty() && alphas.size() != palette.size())) {
        m_code = SPNG_EPLTE_IDX;
        return;
    }
    spng_plte plte{};
    plte.n_entries = static_cast<uint32_t>(palette.size());
    for (std::size_t i = 0; i < palette.size(); ++i) {
        plte.entries[i].red = palette[i][2];
        plte.entries[i].green = palette[i][1];
        plte.entries[i].blue = palette[i][0];
    }
    m_code = spng_set_plte(m_context->context, &plte);
    if (m_code == 0 && !alphas.empty()) {
        spng_trns transparency{};
        transparency.n_type3_entries = static_cast<uint32_t>(alphas.size());
        for (std::size_t i = 0; i < alphas.size(); ++i)
            transparency.type3_alpha[i] = alphas[i];
        m_code = spng_set_trns(m_context->context, &transparency);
    }
    // The image starts only now, because PNG puts the palette and its transparency before the
    // image data.
    if (m_code == 0)
        m_code = spng_encode_image(m_context->context, nullptr, 0, SPNG_FMT_PNG,
                                   SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
}

// Starts a truecolour image itself, but leaves an indexed one to its constructor. Each step runs
// only if the one before succeeded, so m_code ends as the first error.
void PngEncoder::start(uint8_t colourType, uint8_t bitDepth)
{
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
    // libspng hands this pointer back to write on each call, so the object must stay at its
    // address.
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

PngEncoder::~PngEncoder() = default;

// After the sink's first errno the sink is not called again, and SPNG_IO_ERROR makes the libspng
// call under way fail, which ends up in m_code.
int PngEncoder::write(spng_ctx*, void* user, void* bytes, std::size_t count)
{
    auto* self = static_cast<PngEncoder*>(user);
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
    // Each pixel's index: its three bytes read as one word (the last pixel's
    // one by one, the word would reach past the row), compared with every
    // entry.
    uint8_t* indices = m_indices.data();
    uint32_t entries[4] = {~0u, ~0u, ~0u, ~0u}; // no colour of 24 bits is ~0
    std::copy(m_palette.begin(), m_palette.end(), entries);
    // Entry 0 is not compared: it is the result when nothing matches. Of equal entries the last
    // one wins.
    const auto indexOf = [&](uint32_t colour) {
        uint8_t index = 0;
        for (uint8_t i = 1; i < 4; ++i)
            index = colour == entries[i] ? i : index;
        return index;
    };
    // The fourth byte read is the next pixel's blue, which the mask drops. With a width of 5 the
    // last word covers bytes 9 to 12 of 15.
    for (int64_t x = 0; x + 1 < m_width; ++x) {
        uint32_t word;
        std::memcpy(&word, in + 3 * x, 4);
        indices[x] = indexOf(word & 0xFFFFFFu);
    }
    const int64_t last = m_width - 1;
    indices[last] = indexOf(uint32_t{in[3 * last]} | uint32_t{in[3 * last + 1]} << 8 | uint32_t{in[3 * last + 2]} << 16);
    packIndices(indices);
}

// 8 / m_bits indices a byte, the first in the high bits.
namespace {

// At 2 bits, indices 1, 2, 3, 0 are shifted by 6, 4, 2 and 0 and give 0x6C. An index too large for
// Bits would spill into the pixel before it.
template <int Bits>
void packWhole(const uint8_t* __restrict indices, int64_t bytes, uint8_t* __restrict out)
{
    constexpr int perByte = 8 / Bits;
    for (int64_t at = 0; at < bytes; ++at) {
        unsigned packed = 0;
        for (int j = 0; j < perByte; ++j)
            packed |= unsigned{indices[at * perByte + j]} << (8 - Bits * (j + 1));
        out[at] = static_cast<uint8_t>(packed);
    }
}

} // namespace

void PngEncoder::packIndices(const uint8_t* indices)
{
    uint8_t* out = m_row.data();
    const int64_t perByte = 8 / m_bits;
    // Whole bytes with the count of indices fixed, so that the compiler
    // unrolls and vectorises them; then the last byte's few.
    const int64_t whole = m_width / perByte;
    if (m_bits == 1)
        packWhole<1>(indices, whole, out);
    else if (m_bits == 2)
        packWhole<2>(indices, whole, out);
    else if (m_bits == 4)
        packWhole<4>(indices, whole, out);
    else
        packWhole<8>(indices, whole, out);
    // A width of 5 at 2 bits leaves one byte here: pixel 4 in its top two bits, and zeros for
    // pixels 5 to 7, which the row lacks.
    for (int64_t at = whole; at < static_cast<int64_t>(m_row.size()); ++at) {
        uint32_t packed = 0;
        for (int64_t j = 0; j < perByte; ++j) {
            const int64_t x = perByte * at + j;
            packed |= (x < m_width ? indices[x] : 0u) << (8 - m_bits * (j + 1));
        }
        out[at] = static_cast<uint8_t>(packed);
    }
}

void PngEncoder::encodeRow()
{
    const int code = spng_encode_row(m_context->context, m_row.data(), m_row.size());
    // Counted before the test below, so that the last row's SPNG_EOI finds the count equal to the
    // height. At any other count that code is kept as an error.
    ++m_rowsWritten;
    // The last row ends the image, and libspng says so.
    if (code != 0 && !(code == SPNG_EOI && m_rowsWritten == m_height))
        m_code = code;
}

void PngEncoder::writeRows(const uint8_t* rows, int64_t count, int64_t stride)
{
    for (int64_t i = 0; i < count && m_code == 0; ++i) {
        fileRow(rows + i * stride);
        encodeRow();
    }
}

// The indices go straight into m_row without a palette lookup, so each must already fit in m_bits
// bits.
void PngEncoder::writeIndexRows(const uint8_t* rows, int64_t count, int64_t stride)
{
    for (int64_t i = 0; i < count && m_code == 0; ++i) {
        packIndices(rows + i * stride);
        encodeRow();
    }
}

std::string PngEncoder::error() const
{
    // Asked first, since a sink failure also leaves SPNG_IO_ERROR in m_code, and the errno tells
    // the cause.
    if (m_sinkError != 0)
        return std::strerror(m_sinkError);
    if (m_code != 0)
        return std::string("PNG encoder: ") + spng_strerror(m_code);
    if (m_rowsWritten != m_height)
        return "PNG encoder: the picture lacks rows";
    return {};
}
