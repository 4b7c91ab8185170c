#include "io/PngRowSource.h"

#include <libdeflate.h>
#include <spng.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "base/ChannelOrder.h"
#include "io/PngInflate.h"

namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
// The widest row the engine takes: 4 bytes a pixel within a signed 32-bit length.
constexpr uint32_t kMaxWidth = static_cast<uint32_t>(kInt32Max / 4);
// Ancillary chunks are kept by the decoder; hostile files must not make it
// keep much.
constexpr std::size_t kChunkLimit = std::size_t{8} << 20;
constexpr std::size_t kChunkCacheLimit = std::size_t{16} << 20;
constexpr std::size_t kReadBufferBytes = std::size_t{64} << 10;


struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

ReadFailure decoderFailure(int code)
{
    return ReadFailure{DecodeError::PngDecoder, 0, code, spng_strerror(code)};
}

// The Paeth predictor: of left, above and upper left, the one nearest to
// left + above - upper left.
inline uint8_t paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// One row of 8-bit samples unfiltered from `in` into `out`, with `above`
// the row above unfiltered (zeros for the first row), `bpp` bytes a pixel.
// False for a filter type PNG does not have.
template <int Bpp>
bool unfilterRow(int filter, const uint8_t* __restrict in, const uint8_t* __restrict above, uint8_t* __restrict out,
                 int64_t length)
{
    switch (filter) {
    case 0:
        std::memcpy(out, in, static_cast<std::size_t>(length));
        return true;
    case 1:
        std::memcpy(out, in, Bpp);
        for (int64_t i = Bpp; i < length; ++i)
            out[i] = static_cast<uint8_t>(in[i] + out[i - Bpp]);
        return true;
    case 2:
        for (int64_t i = 0; i < length; ++i)
            out[i] = static_cast<uint8_t>(in[i] + above[i]);
        return true;
    case 3:
        for (int64_t i = 0; i < Bpp; ++i)
            out[i] = static_cast<uint8_t>(in[i] + (above[i] >> 1));
        for (int64_t i = Bpp; i < length; ++i)
            out[i] = static_cast<uint8_t>(in[i] + ((out[i - Bpp] + above[i]) >> 1));
        return true;
    case 4:
        for (int64_t i = 0; i < Bpp; ++i)
            out[i] = static_cast<uint8_t>(in[i] + above[i]); // left and upper left are 0
        for (int64_t i = Bpp; i < length; ++i)
            out[i] = static_cast<uint8_t>(in[i] + paeth(out[i - Bpp], above[i], above[i - Bpp]));
        return true;
    default:
        return false;
    }
}

} // namespace

class PngRowSource::State {
public:
    explicit State(std::unique_ptr<InputFile> file) : m_file(std::move(file)) {}

    // Reads up to the image data. Tries the whole inflate first when the
    // picture is small enough, and starts over on the streaming path when
    // that does not go cleanly.
    std::optional<ReadFailure> open(const PngOptions& options)
    {
        if (options.wholeInflateBytes > 0) {
            if (std::optional<PngWholeImage> whole = InflatePngWhole(*m_file, options.wholeInflateBytes)) {
                m_whole = std::move(*whole);
                if (!startContext(true) && readHeader() == std::nullopt)
                    return std::nullopt;
                m_whole = {};
            }
        }
        m_usingWhole = false;
        m_readPosition = 0;
        m_bufferStart = m_bufferEnd = 0;
        if (startContext(false))
            return ReadFailure::Of(DecodeError::PngNoMemory);
        return readHeader();
    }

    int32_t width() const { return static_cast<int32_t>(m_header.width); }
    int32_t height() const { return static_cast<int32_t>(m_header.height); }
    int channels() const { return m_alpha ? 4 : 3; }
    bool hasAlpha() const { return m_ownAlpha; }
    void deliverAlpha() { m_alpha = true; }
    bool usingWhole() const { return m_usingWhole; }

    Expected<RowSpan, ReadFailure> readRows(int64_t y0, int64_t count, uint8_t* block)
    {
        const int64_t rowBytes = int64_t{width()} * channels();
        if (m_failed)
            return Fail(*m_failed);
        if (!m_started) {
            if (std::optional<ReadFailure> failure = startDecoding())
                return failed(std::move(*failure));
        }
        if (y0 != m_nextRow)
            return failed(ReadFailure::System(DecodeError::ReadError, EINVAL));
        for (int64_t i = 0; i < count; ++i) {
            uint8_t* row = block + i * rowBytes;
            // Three-byte rows are decoded apart and written into the block by
            // the exchange of red and blue; four-byte ones are exchanged in
            // place.
            const uint8_t* decoded = row;
            if (!m_deinterlaced.empty()) {
                decoded = m_deinterlaced.data() + (y0 + i) * rowBytes;
            } else if (m_unfilterHere) {
                decoded = unfilterNext(rowBytes);
                if (decoded == nullptr)
                    return failed(failureOf(SPNG_EFILTER));
            } else {
                uint8_t* into = channels() == 3 ? decodedRow(rowBytes) : row;
                const int code = spng_decode_row(m_context.get(), into, static_cast<std::size_t>(rowBytes));
                const bool last = y0 + i == int64_t{height()} - 1;
                if (code != 0 && !(code == SPNG_EOI && last))
                    return failed(failureOf(code));
                decoded = into;
            }
            if (channels() == 3) {
                ExchangeRedBlue3(decoded, row, width());
            } else {
                if (decoded != row)
                    std::memcpy(row, decoded, static_cast<std::size_t>(rowBytes));
                ExchangeRedBlue4(row, width());
            }
        }
        m_nextRow = y0 + count;
        return RowSpan{block, rowBytes};
    }

    // The next row of the inflated data unfiltered here, into one of two
    // rows that take turns (the row above is needed for the next one);
    // null for a filter type PNG does not have.
    const uint8_t* unfilterNext(int64_t rowBytes)
    {
        const uint8_t* in = m_whole.inflated() + m_nextInflated;
        m_nextInflated += static_cast<std::size_t>(rowBytes) + 1;
        uint8_t* out = m_rowPair.data() + (m_rowTurn ? rowBytes : 0);
        const uint8_t* above = m_rowPair.data() + (m_rowTurn ? 0 : rowBytes);
        m_rowTurn = !m_rowTurn;
        const bool known = channels() == 4 ? unfilterRow<4>(in[0], in + 1, above, out, rowBytes)
                                           : unfilterRow<3>(in[0], in + 1, above, out, rowBytes);
        return known ? out : nullptr;
    }

    uint8_t* decodedRow(int64_t rowBytes)
    {
        if (static_cast<int64_t>(m_row.size()) < rowBytes)
            m_row.resize(static_cast<std::size_t>(rowBytes));
        return m_row.data();
    }

    // Every later read fails the same way.
    Unexpected<ReadFailure> failed(ReadFailure failure)
    {
        m_failed = failure;
        return Fail(std::move(failure));
    }

private:
    // A new decoder context reading from the whole-inflate stream or the
    // file. True when it could not be made.
    bool startContext(bool whole)
    {
        m_usingWhole = whole;
        m_context.reset(spng_ctx_new(whole ? SPNG_CTX_IGNORE_ADLER32 : 0));
        if (!m_context)
            return true;
        spng_ctx* c = m_context.get();
        spng_set_image_limits(c, kMaxWidth, static_cast<uint32_t>(kInt32Max));
        spng_set_chunk_limits(c, kChunkLimit, kChunkCacheLimit);
        // The whole-inflate path checked every checksum before the image data
        // itself; its stored blocks carry none.
        if (whole)
            spng_set_crc_action(c, SPNG_CRC_USE, SPNG_CRC_USE);
        return spng_set_png_stream(c, whole ? &State::readWhole : &State::readFile, this) != 0;
    }

    std::optional<ReadFailure> readHeader()
    {
        spng_ctx* c = m_context.get();
        if (const int code = spng_get_ihdr(c, &m_header); code != 0)
            return failureOf(code);
        if (m_header.bit_depth == 16)
            return ReadFailure::Of(DecodeError::PngSixteenBit);
        // Reading the transparency chunk reads every chunk before the image
        // data, so a fault there is found now rather than in the pass.
        spng_trns transparency{};
        const int code = spng_get_trns(c, &transparency);
        if (code != 0 && code != SPNG_ECHUNKAVAIL)
            return failureOf(code);
        const uint8_t colour = m_header.color_type;
        m_hasTransparency = code == 0;
        m_ownAlpha = code == 0 || colour == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA || colour == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
        m_alpha = m_ownAlpha;
        return std::nullopt;
    }

    ReadFailure failureOf(int code) const
    {
        if (code == SPNG_IO_ERROR && m_ioError != 0)
            return ReadFailure::System(DecodeError::ReadError, m_ioError);
        if (code == SPNG_EMEM)
            return ReadFailure::Of(DecodeError::PngNoMemory);
        return decoderFailure(code);
    }

    // Sets the decoder up for the rows in the pixel size now wanted. An
    // interlaced picture is decoded whole here.
    std::optional<ReadFailure> startDecoding()
    {
        m_started = true;
        // A picture already in the form wanted is taken as the file holds it:
        // libspng then copies no row through a conversion.
        const bool asStored = m_header.bit_depth == 8 && !m_hasTransparency &&
                              m_header.color_type == (m_alpha ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR);
        const int format = asStored ? SPNG_FMT_PNG : m_alpha ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
        spng_ctx* c = m_context.get();
        if (m_header.interlace_method == SPNG_INTERLACE_NONE && asStored && m_usingWhole) {
            // libspng read every chunk before the image data and checked the
            // header; the data, inflated to exactly its rows' bytes, needs
            // only unfiltering, done here a row at a time from memory rather
            // than handed through libspng's own copy and unfilter.
            const int64_t rowBytes = int64_t{width()} * channels();
            if (m_whole.inflatedSize() != static_cast<std::size_t>((rowBytes + 1) * height()))
                return failureOf(SPNG_EIDAT_STREAM);
            try {
                m_rowPair.assign(static_cast<std::size_t>(2 * rowBytes), 0);
            } catch (const std::bad_alloc&) {
                return ReadFailure::Of(DecodeError::PngNoMemory);
            }
            m_unfilterHere = true;
            m_nextInflated = 0;
            return std::nullopt;
        }
        if (m_header.interlace_method == SPNG_INTERLACE_NONE) {
            const int code = spng_decode_image(c, nullptr, 0, format, SPNG_DECODE_PROGRESSIVE | SPNG_DECODE_TRNS);
            return code == 0 ? std::nullopt : std::optional<ReadFailure>(failureOf(code));
        }
        const int64_t bytes = int64_t{width()} * channels() * height();
        if (bytes > kMaxInterlacedBytes)
            return ReadFailure::Of(DecodeError::PngInterlacedTooLarge);
        try {
            m_deinterlaced.resize(static_cast<std::size_t>(bytes));
        } catch (const std::bad_alloc&) {
            return ReadFailure::Of(DecodeError::PngNoMemory);
        }
        const int code = spng_decode_image(c, m_deinterlaced.data(), m_deinterlaced.size(), format, SPNG_DECODE_TRNS);
        if (code != 0) {
            m_deinterlaced = {};
            return failureOf(code);
        }
        m_whole = {}; // the inflated data is no longer needed
        return std::nullopt;
    }

    // libspng's read callbacks: exactly `length` bytes, or an end.
    static int readFile(spng_ctx*, void* user, void* out, std::size_t length)
    {
        return static_cast<State*>(user)->fromFile(static_cast<uint8_t*>(out), length);
    }

    static int readWhole(spng_ctx*, void* user, void* out, std::size_t length)
    {
        return static_cast<State*>(user)->m_whole.read(static_cast<uint8_t*>(out), length) ? 0 : SPNG_IO_EOF;
    }

    int fromFile(uint8_t* out, std::size_t length)
    {
        while (length > 0) {
            if (m_bufferStart == m_bufferEnd) {
                if (length >= kReadBufferBytes)
                    return direct(out, length);
                if (const int code = refill(); code != 0)
                    return code;
            }
            const std::size_t take = std::min(length, m_bufferEnd - m_bufferStart);
            std::memcpy(out, m_buffer.data() + m_bufferStart, take);
            m_bufferStart += take;
            out += take;
            length -= take;
        }
        return 0;
    }

    int direct(uint8_t* out, std::size_t length)
    {
        const int64_t got = m_file->readAt(m_readPosition, out, static_cast<int64_t>(length));
        if (got < 0) {
            m_ioError = static_cast<int>(-got);
            return SPNG_IO_ERROR;
        }
        m_readPosition += got;
        return static_cast<std::size_t>(got) == length ? 0 : SPNG_IO_EOF;
    }

    int refill()
    {
        if (m_buffer.empty())
            m_buffer.resize(kReadBufferBytes);
        const int64_t got = m_file->readAt(m_readPosition, m_buffer.data(), static_cast<int64_t>(kReadBufferBytes));
        if (got < 0) {
            m_ioError = static_cast<int>(-got);
            return SPNG_IO_ERROR;
        }
        if (got == 0)
            return SPNG_IO_EOF;
        m_readPosition += got;
        m_bufferStart = 0;
        m_bufferEnd = static_cast<std::size_t>(got);
        return 0;
    }

    std::unique_ptr<InputFile> m_file;
    Context m_context;
    spng_ihdr m_header{};
    bool m_ownAlpha = false;
    bool m_hasTransparency = false; // a tRNS chunk
    bool m_alpha = false;
    bool m_started = false;
    bool m_usingWhole = false;
    int64_t m_nextRow = 0;
    std::optional<ReadFailure> m_failed; // once a read fails, every later one does
    int m_ioError = 0;

    PngWholeImage m_whole;
    std::vector<uint8_t> m_deinterlaced;
    std::vector<uint8_t> m_row; // a decoded row of 3-byte pixels, before its red and blue change places
    // Rows unfiltered here from the inflated data: the two latest rows, and
    // where the next one starts in the data.
    bool m_unfilterHere = false;
    std::vector<uint8_t> m_rowPair;
    bool m_rowTurn = false;
    std::size_t m_nextInflated = 0;

    std::vector<uint8_t> m_buffer;
    std::size_t m_bufferStart = 0;
    std::size_t m_bufferEnd = 0;
    int64_t m_readPosition = 0;
};

PngRowSource::PngRowSource(std::unique_ptr<State> state) : m_state(std::move(state)) {}
PngRowSource::~PngRowSource() = default;

Expected<std::unique_ptr<PngRowSource>, ReadFailure> PngRowSource::Open(std::unique_ptr<InputFile> file,
                                                                       const PngOptions& options)
{
    std::unique_ptr<State> state;
    try {
        state = std::make_unique<State>(std::move(file));
        if (std::optional<ReadFailure> failure = state->open(options))
            return Fail(std::move(*failure));
    } catch (const std::bad_alloc&) {
        return Fail(ReadFailure::Of(DecodeError::PngNoMemory));
    }
    return std::unique_ptr<PngRowSource>(new PngRowSource(std::move(state)));
}

int32_t PngRowSource::width() const { return m_state->width(); }
int32_t PngRowSource::height() const { return m_state->height(); }
int32_t PngRowSource::bytesPerPixel() const { return m_state->channels(); }
int64_t PngRowSource::blockBytes(int64_t count) const { return count * width() * bytesPerPixel(); }
bool PngRowSource::hasAlpha() const { return m_state->hasAlpha(); }
bool PngRowSource::inflatedWhole() const { return m_state->usingWhole(); }

bool PngRowSource::deliverAlpha()
{
    m_state->deliverAlpha();
    return true;
}

Expected<RowSpan, ReadFailure> PngRowSource::readRows(int64_t y0, int64_t count, uint8_t* block)
{
    try {
        return m_state->readRows(y0, count, block);
    } catch (const std::bad_alloc&) {
        return Fail(ReadFailure::Of(DecodeError::PngNoMemory));
    }
}
