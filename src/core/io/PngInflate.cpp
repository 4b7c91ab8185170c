/*
 * Takes a fast path for a PNG that fits in memory: InflatePngWhole() reads the file at once,
 * checks its chunks and inflates the image data in one call. The resulting PngWholeImage plays the
 * picture back through read() as a PNG stream whose image data sits in stored deflate blocks, so
 * its reader has only copying left to do. The chunks before the image data are replayed as they
 * were, and nextChunk() makes up the rest one chunk at a time. Whatever this path cannot handle
 * gives nullopt.
 */
#include "io/PngInflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "base/ByteOrder.h"

namespace {

constexpr std::size_t kSignatureBytes = 8;
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;
// A stored block gives its length in 16 bits.
constexpr std::size_t kStoredBlockMax = 65535;

bool isType(const uint8_t* at, const char (&type)[5])
{
    return std::memcmp(at, type, 4) == 0;
}

// The bytes the image data inflates to, from the header chunk's fields; 0
// for a header this path leaves to the decoder.
int64_t inflatedBytes(const uint8_t* ihdr)
{
    const int64_t width = LoadBe32(ihdr), height = LoadBe32(ihdr + 4);
    const int depth = ihdr[8], colour = ihdr[9], interlace = ihdr[12];
    int channels = 0;
    switch (colour) {
    case 0: channels = 1; break;
    case 2: channels = 3; break;
    case 3: channels = 1; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: return 0;
    }
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF || depth == 0 || depth > 16 ||
        interlace > 1)
        return 0;
    // For 8-bit RGB this is 24, so a row of 5 pixels takes 1 + (5 * 24 + 7) / 8 = 16 bytes, its
    // filter byte included.
    const int64_t bitsPerPixel = int64_t{channels} * depth;
    // The filtered rows of a w x h image, saturating: a size that does not
    // fit 63 bits is far past any budget.
    constexpr int64_t kTooMany = INT64_MAX / 8;
    const auto rows = [&](int64_t w, int64_t h) -> int64_t {
        const int64_t rowBytes = 1 + (w * bitsPerPixel + 7) / 8;
        return w == 0 ? 0 : h > kTooMany / rowBytes ? kTooMany : h * rowBytes;
    };
    if (interlace == 0)
        return rows(width, height);
    // Adam7: each pass's start and step across and down.
    constexpr int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    int64_t total = 0;
    for (const auto& p : passes) {
        // Rounds up, so a partly covered step still counts: at width 5 the second pass starts at
        // column 4 and has (5 - 4 + 7) / 8 = 1 column.
        const int64_t w = width > p[0] ? (width - p[0] + p[2] - 1) / p[2] : 0;
        const int64_t h = height > p[1] ? (height - p[1] + p[3] - 1) / p[3] : 0;
        total = std::min(kTooMany, total + rows(w, h));
    }
    return total;
}

struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

} // namespace

PngWholeImage::PngWholeImage(std::vector<uint8_t> head, RawBytes inflated)
    : m_head(std::move(head)), m_inflated(std::move(inflated))
{
}

// Prepares the next chunk as prefix, data and suffix, with the data left in m_inflated and not
// copied. Stage 0 is the first IDAT, 1 a later one, 2 the IEND chunk and 3 the end, where an empty
// chunk moves the stage to 4 and read() stops.
void PngWholeImage::nextChunk()
{
    m_chunkAt = 0;
    m_dataLength = 0;
    m_suffixLength = 0;
    if (m_stage >= 2) {
        if (m_stage == 2) {
            StoreBe32(m_prefix, 0);
            std::memcpy(m_prefix + 4, "IEND", 4);
            m_prefixLength = 8;
            StoreBe32(m_suffix, 0xAE426082); // the CRC of "IEND"
            m_suffixLength = 4;
        } else {
            m_prefixLength = 0;
        }
        ++m_stage;
        return;
    }
    // One stored block goes into each IDAT chunk: 100000 inflated bytes become blocks of 65535 and
    // 34465.
    const std::size_t take = std::min(kStoredBlockMax, m_inflated.size - m_inflatedAt);
    const bool last = m_inflatedAt + take == m_inflated.size;
    // The first 8 bytes are left for the chunk's length and type, which are written once the
    // header's size is known.
    std::size_t header = 8;
    if (m_stage == 0) {
        m_prefix[header++] = 0x78; // deflate with a 32 KiB window, no dictionary
        // The second byte of the zlib header makes the pair a multiple of 31, as the format
        // requires: 0x7801 is 31 * 991.
        m_prefix[header++] = 0x01;
    }
    m_prefix[header++] = last ? 1 : 0; // a stored block, the final one or not
    // The block's length and then its complement, low byte first: 34465 is 0x86A1 and gives A1 86
    // 5E 79. Stored data ends on a byte boundary, so each block's header can start with a whole
    // byte.
    m_prefix[header++] = static_cast<uint8_t>(take);
    m_prefix[header++] = static_cast<uint8_t>(take >> 8);
    m_prefix[header++] = static_cast<uint8_t>(~take);
    m_prefix[header++] = static_cast<uint8_t>(~take >> 8);
    m_prefixLength = header;
    m_dataAt = m_inflatedAt;
    m_dataLength = take;
    m_inflatedAt += take;
    // The Adler-32 after the last block and each chunk's CRC are left 0: the
    // decoder does not check them on this path.
    m_suffixLength = last ? 8 : 4;
    std::memset(m_suffix, 0, sizeof m_suffix);
    // The chunk's length leaves out its own 8-byte head and its CRC but counts the Adler-32. With
    // blocks of 65535 and 34465 the chunks claim 7 + 65535 = 65542 and 5 + 34465 + 4 = 34474
    // bytes.
    StoreBe32(m_prefix, static_cast<uint32_t>(header - 8 + take + (last ? 4 : 0)));
    std::memcpy(m_prefix + 4, "IDAT", 4);
    m_stage = last ? 2 : 1;
}

// Fills `out` across as many parts as it takes and remembers the place for the next call. It
// returns false when the stream ends before `length` bytes, with the bytes up to there already
// copied.
bool PngWholeImage::read(uint8_t* out, std::size_t length)
{
    while (length > 0) {
        if (m_headAt < m_head.size()) {
            const std::size_t take = std::min(length, m_head.size() - m_headAt);
            std::memcpy(out, m_head.data() + m_headAt, take);
            m_headAt += take;
            out += take;
            length -= take;
            continue;
        }
        const std::size_t chunkLength = m_prefixLength + m_dataLength + m_suffixLength;
        if (m_chunkAt == chunkLength) {
            if (m_stage > 3)
                return false;
            nextChunk();
            continue;
        }
        // Copy from whichever part of the chunk m_chunkAt lies in.
        std::size_t take = 0;
        if (m_chunkAt < m_prefixLength) {
            take = std::min(length, m_prefixLength - m_chunkAt);
            std::memcpy(out, m_prefix + m_chunkAt, take);
        } else if (m_chunkAt < m_prefixLength + m_dataLength) {
            const std::size_t at = m_chunkAt - m_prefixLength;
            take = std::min(length, m_dataLength - at);
            std::memcpy(out, m_inflated.data.get() + m_dataAt + at, take);
        } else {
            const std::size_t at = m_chunkAt - m_prefixLength - m_dataLength;
            take = std::min(length, m_suffixLength - at);
            std::memcpy(out, m_suffix + at, take);
        }
        m_chunkAt += take;
        out += take;
        length -= take;
    }
    return true;
}

// `budget` covers the file's bytes and the inflated bytes together, as both are in memory during
// the inflate.
std::optional<PngWholeImage> InflatePngWhole(InputFile& file, int64_t budget)
{
    const int64_t length = file.length();
    // The 25 bytes are a whole IHDR chunk: length, type, 13 bytes of data and CRC. Refusing a file
    // over the budget here also keeps `budget - length` below from going negative.
    if (length < int64_t{kSignatureBytes} + 25 || length > budget)
        return std::nullopt;
    try {
        RawBytes whole(static_cast<std::size_t>(length));
        uint8_t* bytes = whole.data.get();
        if (file.readAt(0, bytes, length) != length)
            return std::nullopt;
        const uint8_t* ihdr = bytes + kSignatureBytes;
        if (LoadBe32(ihdr) != 13 || !isType(ihdr + 4, "IHDR"))
            return std::nullopt;
        const int64_t expected = inflatedBytes(ihdr + 8);
        if (expected == 0 || expected > budget - length)
            return std::nullopt;

        // Every chunk up to the end of the IDAT run, checked; the IDAT data
        // moved together behind the chunks before it.
        std::size_t at = kSignatureBytes, headEnd = 0, idatEnd = 0;
        const auto size = static_cast<std::size_t>(length);
        for (;;) {
            // 12 bytes are the length, type and CRC that even an empty chunk has. The check below
            // keeps `at` within the file, so the subtraction cannot wrap.
            if (size - at < 12) {
                if (headEnd != 0)
                    break; // the file ends after its image data: nothing more is needed
                return std::nullopt;
            }
            const uint32_t chunkLength = LoadBe32(bytes + at);
            if (chunkLength > kMaxChunkLength || size - at - 12 < chunkLength)
                return std::nullopt;
            const uint8_t* type = bytes + at + 4;
            if (libdeflate_crc32(0, type, chunkLength + 4) != LoadBe32(type + 4 + chunkLength))
                return std::nullopt;
            if (isType(type, "IDAT")) {
                if (headEnd == 0)
                    headEnd = idatEnd = at;
                // The target lies before the source, so no unread chunk is overwritten, but the
                // two can overlap, hence memmove. With a first IDAT of 100 bytes at 33, its data
                // moves from 41 to 33; the next chunk starts at 145 and its data moves from 153 to
                // 133.
                std::memmove(bytes + idatEnd, type + 4, chunkLength);
                idatEnd += chunkLength;
            } else if (headEnd != 0 || isType(type, "IEND")) {
                break;
            }
            at += 12 + chunkLength;
        }
        if (headEnd == 0)
            return std::nullopt;

        RawBytes inflated(static_cast<std::size_t>(expected));
        const std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(libdeflate_alloc_decompressor());
        if (!decompressor)
            return std::nullopt;
        std::size_t consumed = 0;
        const libdeflate_result result =
            libdeflate_zlib_decompress_ex(decompressor.get(), bytes + headEnd, idatEnd - headEnd,
                                          inflated.data.get(), inflated.size, &consumed, nullptr);
        // Without a place to report the output size, libdeflate succeeds only if the output is
        // filled exactly, and it checks the Adler-32 too. Comparing `consumed` refuses data left
        // over behind the stream.
        if (result != LIBDEFLATE_SUCCESS || consumed != idatEnd - headEnd)
            return std::nullopt;
        return PngWholeImage(std::vector<uint8_t>(bytes, bytes + headEnd), std::move(inflated));
    } catch (const std::bad_alloc&) {
        // Too little memory for the buffers is no error of the picture, so it ends like the other
        // cases this path gives up on.
        return std::nullopt;
    }
}
