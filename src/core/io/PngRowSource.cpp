/*
 * Opens a PNG, refuses from its header what is too large or cannot be decoded here, then hands out
 * converted rows in order. PngImageData gives plain rows to PngRowRing or, for an interlaced
 * picture, to decodeInterlaced, and PngPixels turns both into the engine's pixels. The pixel size
 * is settled by the first read, so deliverAlpha must come before it. PngRowSource forwards to
 * State and turns a failed allocation into PngNoMemory.
 */
#include "io/PngRowSource.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <vector>

#include "io/PngChunks.h"
#include "io/PngFault.h"
#include "io/PngImageData.h"
#include "io/PngPixels.h"

namespace {

// The widest row the engine takes: 4 bytes a pixel within a signed 32-bit length.
constexpr uint32_t kMaxWidth = static_cast<uint32_t>(std::numeric_limits<int32_t>::max() / 4);

} // namespace

class PngRowSource::State {
public:
    explicit State(std::unique_ptr<InputFile> file) : m_file(std::move(file)), m_chunks(*m_file) {}

    std::optional<ReadFailure> open(const PngOptions& options)
    {
        auto info = m_chunks.readHead();
        if (!info)
            return info.error();
        m_info = std::move(*info);
        if (m_info.bitDepth == 16)
            return ReadFailure::Of(DecodeError::PngSixteenBit);
        if (m_info.width > kMaxWidth)
            return PngRefusal(PngFault::TooWide);
        // Counted at 3 bytes a pixel, since a fourth may still be asked for; decodeInterlaced
        // tests again with the final size. 9000 x 9000 passes here (243,000,000 of 268,435,456
        // bytes) but is refused there with alpha (324,000,000).
        if (m_info.interlaced && int64_t{m_info.width} * m_info.height * 3 > kMaxInterlacedBytes)
            return ReadFailure::Of(DecodeError::PngInterlacedTooLarge);
        // Checked before any row is allocated: a file of a few bytes may
        // claim rows of gigabytes.
        const int64_t stored = m_file->length() - m_chunks.imageDataStart();
        // The division rounds down, so a borderline file passes. A non-interlaced 1000 x 1000
        // picture in 8-bit RGB inflates to 3,001,000 bytes and needs at least 2907 stored.
        if (PngInflatedBytes(m_info) / kMostInflatedPerByte > stored)
            return PngRefusal(PngFault::DataTooShort);
        const uint8_t colour = m_info.colour;
        m_ownAlpha = m_info.hasTransparency || colour == 4 || colour == 6;
        m_alpha = m_ownAlpha;
        m_data.emplace(m_chunks, m_info);
        if (!m_info.interlaced) {
            m_ring = std::make_unique<PngRowRing>(*m_data, width(), height(), m_info.rowBytes(width()), options.ring);
            if (!m_ring->start(options.decodeAhead))
                return ReadFailure::Of(DecodeError::PngNoMemory);
        }
        return std::nullopt;
    }

    int32_t width() const { return static_cast<int32_t>(m_info.width); }
    int32_t height() const { return static_cast<int32_t>(m_info.height); }
    int channels() const { return m_alpha ? 4 : 3; }
    bool hasAlpha() const { return m_ownAlpha; }
    // Must come before the first readRows: m_pixels keeps the value it was made with, while
    // channels() changes at once and would no longer match it.
    void deliverAlpha() { m_alpha = true; }

    Expected<RowSpan, ReadFailure> readRows(int64_t y0, int64_t count, uint8_t* block)
    {
        const int64_t rowBytes = int64_t{width()} * channels();
        if (m_failed)
            return Fail(*m_failed);
        // Left to the first read because deliverAlpha may change the pixel size until then. An
        // interlaced picture is decoded whole here, so that read bears the full cost.
        if (!m_pixels) {
            m_pixels.emplace(m_info, m_alpha);
            if (m_info.interlaced) {
                if (std::optional<ReadFailure> failure = decodeInterlaced())
                    return failed(std::move(*failure));
            }
        }
        if (y0 != m_nextRow)
            return failed(ReadFailure::System(DecodeError::ReadError, EINVAL));
        for (int64_t i = 0; i < count; ++i) {
            uint8_t* out = block + i * rowBytes;
            if (m_info.interlaced) {
                std::memcpy(out, m_deinterlaced.data() + (y0 + i) * rowBytes, static_cast<std::size_t>(rowBytes));
                continue;
            }
            auto row = m_ring->row(y0 + i);
            if (!row)
                return failed(row.error());
            if (!m_pixels->convert(*row, out, width()))
                return failed(PngRefusal(PngFault::BadPaletteIndex));
        }
        m_nextRow = y0 + count;
        return RowSpan{block, rowBytes};
    }

private:
    // Every later read fails the same way.
    Unexpected<ReadFailure> failed(ReadFailure failure)
    {
        m_failed = failure;
        return Fail(std::move(failure));
    }

    // The seven passes decoded a row at a time, each row's pixels put in
    // their places in the whole picture.
    std::optional<ReadFailure> decodeInterlaced()
    {
        const int64_t w = width(), ch = channels();
        if (w * height() * ch > kMaxInterlacedBytes)
            return ReadFailure::Of(DecodeError::PngInterlacedTooLarge);
        std::vector<uint8_t> rows, pixels;
        try {
            m_deinterlaced.resize(static_cast<std::size_t>(w * height() * ch));
            rows.resize(static_cast<std::size_t>(2 * (1 + m_info.rowBytes(w))));
            pixels.resize(static_cast<std::size_t>(w * ch));
        } catch (const std::bad_alloc&) {
            return ReadFailure::Of(DecodeError::PngNoMemory);
        }
        for (const PngPass& pass : kAdam7) {
            const int64_t passWidth = pass.width(w), passHeight = pass.height(height());
            const int64_t stride = 1 + m_info.rowBytes(passWidth);
            // A pass without columns has no bytes in the stream, not even filter bytes: a picture
            // 4 pixels wide has nothing in the pass that starts at column 4.
            for (int64_t j = 0; passWidth > 0 && j < passHeight; ++j) {
                // Unfiltering looks back one row, so two buffers take turns: row 3 goes into the
                // second while row 2 is still in the first. Each pass starts with no row above.
                uint8_t* row = rows.data() + (j % 2) * stride;
                const uint8_t* above = j == 0 ? nullptr : rows.data() + ((j - 1) % 2) * stride + 1;
                if (auto failure = m_data->nextRows(row, 1, passWidth, above))
                    return failure;
                if (!m_pixels->convert(row + 1, pixels.data(), passWidth))
                    return PngRefusal(PngFault::BadPaletteIndex);
                // In the pass with x0 4, y0 0 and steps of 8, pixel 1 of row 1 lands in column 12
                // of row 8.
                uint8_t* out = m_deinterlaced.data() + ((pass.y0 + j * pass.dy) * w + pass.x0) * ch;
                for (int64_t i = 0; i < passWidth; ++i)
                    std::memcpy(out + i * pass.dx * ch, pixels.data() + i * ch, static_cast<std::size_t>(ch));
            }
        }
        return m_data->finish();
    }

    // The order of these members matters: m_chunks is built from *m_file, and destruction runs
    // from the last member up, so m_ring joins its thread while m_data, which that thread uses,
    // still exists.
    std::unique_ptr<InputFile> m_file;
    PngChunkReader m_chunks;
    PngInfo m_info;
    std::optional<PngImageData> m_data;
    std::unique_ptr<PngRowRing> m_ring; // a non-interlaced picture's rows
    std::vector<uint8_t> m_deinterlaced; // an interlaced picture, whole
    std::optional<PngPixels> m_pixels;   // from the first read on
    bool m_ownAlpha = false;
    bool m_alpha = false;
    int64_t m_nextRow = 0;
    std::optional<ReadFailure> m_failed; // once a read fails, every later one does
};

PngRowSource::PngRowSource(std::unique_ptr<State> state) : m_state(std::move(state)) {}
PngRowSource::~PngRowSource() = default;

Expected<std::unique_ptr<PngRowSource>, ReadFailure> PngRowSource::Open(std::unique_ptr<InputFile> file,
                                                                       const PngOptions& options)
{
    std::unique_ptr<State> state;
    try {
        // On the heap, State keeps its address when the pointer moves into the PngRowSource; the
        // ring holds a reference to the m_data inside it.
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
// Grows from 3 to 4 bytes a pixel if deliverAlpha adds alpha, so a block must be sized after that
// call.
int64_t PngRowSource::blockBytes(int64_t count) const { return count * width() * bytesPerPixel(); }
bool PngRowSource::hasAlpha() const { return m_state->hasAlpha(); }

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
