/*
 * Walks the chunks of a PNG from front to back through one sliding buffer. readHead() has to come
 * first: it gathers the header, palette and transparency and stops just inside the first IDAT
 * chunk. nextData() then hands out image bytes straight from the buffer, and readTail() uses it to
 * drain what is left before checking the closing chunks. They share the buffer, the file position
 * behind it and the state of the current IDAT chunk, while small chunks are copied out whole so
 * that a refill cannot disturb them.
 */
#include "io/PngChunks.h"

#include <isa-l.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "base/ByteOrder.h"
#include "io/PngFault.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kBufferBytes = std::size_t{64} << 10;
constexpr uint32_t kMaxLength = 0x7FFFFFFF;

// Packs the name in file order, first letter highest, so the result compares directly with a type
// read by takeBe32(): "IHDR" gives 0x49484452.
constexpr uint32_t typeOf(const char (&name)[5])
{
    return uint32_t{uint8_t(name[0])} << 24 | uint32_t{uint8_t(name[1])} << 16 | uint32_t{uint8_t(name[2])} << 8 |
           uint32_t{uint8_t(name[3])};
}

constexpr uint32_t kIHDR = typeOf("IHDR"), kPLTE = typeOf("PLTE"), kIDAT = typeOf("IDAT"), kIEND = typeOf("IEND"),
                   kTRNS = typeOf("tRNS");

std::string nameOf(uint32_t type)
{
    return {char(type >> 24), char(type >> 16), char(type >> 8), char(type)};
}

bool isLetter(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The first letter's case tells a critical chunk from an ancillary one.
bool isCritical(uint32_t type)
{
    // Bit 0x20 is what separates lower from upper case in ASCII: it is clear in the 'I' of IHDR
    // (0x49) and set in the 't' of tRNS (0x74).
    return (type >> 24 & 0x20) == 0;
}

// Takes the CRC so far and returns it extended by these bytes, so a chunk can be summed in parts.
// A chunk's CRC covers its type and data but not its length, which is why each sum starts from
// crcOfType().
uint32_t crcOf(uint32_t crc, const uint8_t* bytes, std::size_t length)
{
    return crc32_gzip_refl(crc, bytes, length);
}

uint32_t crcOfType(uint32_t type)
{
    uint8_t bytes[4];
    StoreBe32(bytes, type);
    return crcOf(0, bytes, 4);
}

bool validDepth(uint8_t colour, uint8_t depth)
{
    switch (colour) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
    }
}

// Reads all 13 bytes of IHDR, so the caller has to have checked the chunk's length.
std::optional<ReadFailure> headerFields(const uint8_t* data, PngInfo& info)
{
    info.width = LoadBe32(data);
    info.height = LoadBe32(data + 4);
    info.bitDepth = data[8];
    info.colour = data[9];
    if (info.width == 0 || info.height == 0 || info.width > kMaxLength || info.height > kMaxLength)
        return PngRefusal(PngFault::BadSize);
    if (!validDepth(info.colour, info.bitDepth))
        return PngRefusal(PngFault::BadFormat);
    if (data[10] != 0 || data[11] != 0 || data[12] > 1)
        return PngRefusal(PngFault::BadMethod);
    info.interlaced = data[12] == 1;
    return std::nullopt;
}

} // namespace

int PngInfo::channels() const
{
    switch (colour) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
    }
}

// Pixels smaller than a byte round up to 1, since the row filters work on whole bytes: 1-bit grey
// gives 1 * 1 / 8 = 0 and so 1, while 16-bit RGB gives 3 * 16 / 8 = 6.
int PngInfo::filterBytes() const
{
    return std::max(1, channels() * bitDepth / 8);
}

// Rounds up to whole bytes: 10 pixels of 1-bit grey need (10 + 7) / 8 = 2 bytes.
int64_t PngInfo::rowBytes(int64_t pixels) const
{
    return (pixels * channels() * bitDepth + 7) / 8;
}

PngChunkReader::PngChunkReader(InputFile& file) : m_file(file) {}

// Returns at once when enough is buffered; otherwise the unread bytes move to the front and
// reading goes on behind them. A move invalidates pointers into the buffer. `bytes` must not
// exceed kBufferBytes, or the loop could never be satisfied.
std::optional<ReadFailure> PngChunkReader::fill(std::size_t bytes)
{
    if (m_end - m_at >= bytes)
        return std::nullopt;
    if (m_buffer.empty())
        m_buffer = RawBytes(kBufferBytes);
    std::memmove(m_buffer.data(), m_buffer.data() + m_at, m_end - m_at);
    m_end -= m_at;
    m_at = 0;
    while (m_end < bytes) {
        // Asks for as much as the buffer has room for, not just the bytes needed, so that many
        // small chunks share one read. A short read is fine, as the loop goes on until `bytes` are
        // there.
        const int64_t got = m_file.readAt(m_filePosition, m_buffer.data() + m_end,
                                          static_cast<int64_t>(m_buffer.size() - m_end));
        if (got < 0)
            return ReadFailure::System(DecodeError::ReadError, static_cast<int>(-got));
        if (got == 0)
            return PngRefusal(PngFault::CutShort);
        m_filePosition += got;
        m_end += static_cast<std::size_t>(got);
    }
    return std::nullopt;
}

uint32_t PngChunkReader::takeBe32()
{
    const uint32_t value = LoadBe32(m_buffer.data() + m_at);
    m_at += 4;
    return value;
}

// Passes over bytes without reading those that are not buffered yet. To skip 300 bytes with 100
// buffered, the file position moves on by 200 and the buffer is emptied.
std::optional<ReadFailure> PngChunkReader::skip(int64_t bytes)
{
    const auto buffered = static_cast<int64_t>(m_end - m_at);
    if (bytes <= buffered) {
        m_at += static_cast<std::size_t>(bytes);
        return std::nullopt;
    }
    // The file position already lies behind the buffered bytes, so only the remainder is added.
    m_filePosition += bytes - buffered;
    m_at = m_end = 0;
    if (m_filePosition > m_file.length())
        return PngRefusal(PngFault::CutShort);
    return std::nullopt;
}

Expected<PngChunkReader::ChunkHead, ReadFailure> PngChunkReader::readChunkHead()
{
    if (auto failure = fill(8))
        return Fail(std::move(*failure));
    ChunkHead head;
    head.length = takeBe32();
    head.type = takeBe32();
    if (head.length > kMaxLength)
        return Fail(PngRefusal(PngFault::BadChunkLength));
    for (int shift = 24; shift >= 0; shift -= 8)
        if (!isLetter(static_cast<uint8_t>(head.type >> shift)))
            return Fail(PngRefusal(PngFault::BadChunkType));
    return head;
}

// The callers bound the length before this call (13 for IHDR, at most 768 for PLTE, at most 256
// for tRNS, 0 for IEND), which keeps the request far below the buffer's size. The CRC is consumed
// even when it does not match, so the reader then stands at the next chunk.
std::optional<ReadFailure> PngChunkReader::readChunkData(const ChunkHead& head)
{
    if (auto failure = fill(std::size_t{head.length} + 4))
        return failure;
    const uint8_t* data = m_buffer.data() + m_at;
    m_chunk.assign(data, data + head.length);
    m_at += head.length;
    const uint32_t stored = takeBe32();
    if (crcOf(crcOfType(head.type), m_chunk.data(), m_chunk.size()) != stored)
        return PngRefusal(PngFault::BadCrc, nameOf(head.type));
    return std::nullopt;
}

Expected<PngInfo, ReadFailure> PngChunkReader::readHead()
{
    if (auto failure = fill(sizeof kSignature))
        return Fail(std::move(*failure));
    // Compares from the start of the buffer, not from m_at, which holds because this is the first
    // read and m_at is still 0.
    if (std::memcmp(m_buffer.data(), kSignature, sizeof kSignature) != 0)
        return Fail(PngRefusal(PngFault::NoHeader));
    m_at += sizeof kSignature;
    auto first = readChunkHead();
    if (!first)
        return Fail(first.error());
    if (first->type != kIHDR || first->length != 13)
        return Fail(PngRefusal(PngFault::NoHeader));
    PngInfo info;
    if (auto failure = readChunkData(*first))
        return Fail(std::move(*failure));
    if (auto failure = headerFields(m_chunk.data(), info))
        return Fail(std::move(*failure));
    bool sawPalette = false;
    for (;;) {
        auto head = readChunkHead();
        if (!head)
            return Fail(head.error());
        if (head->type == kIDAT) {
            // Palette pixels mean nothing without their colours, so PLTE must have come before the
            // image data.
            if (info.colour == 3 && !sawPalette)
                return Fail(PngRefusal(PngFault::BadPalette));
            // The file position less the bytes still unread. With 1000 bytes buffered and an IDAT
            // right after the header, m_at is 8 + 25 + 8 = 41 and the result is 1000 - 959 = 41.
            m_imageDataStart = m_filePosition - static_cast<int64_t>(m_end - m_at);
            m_dataLeft = head->length;
            m_dataCrc = crcOfType(kIDAT);
            return info;
        }
        if (head->type == kIEND)
            return Fail(PngRefusal(PngFault::NoImageData));
        if (auto failure = takeHeadChunk(*head, info, sawPalette))
            return Fail(std::move(*failure));
    }
}

// A chunk before the image data: the palette and the transparency kept,
// other ancillary chunks skipped.
std::optional<ReadFailure> PngChunkReader::takeHeadChunk(const ChunkHead& head, PngInfo& info, bool& sawPalette)
{
    if (head.type == kPLTE) {
        // The grey types may not have a palette, and a PLTE may not follow an accepted tRNS.
        const bool allowed = info.colour == 2 || info.colour == 3 || info.colour == 6;
        if (!allowed || info.hasTransparency)
            return PngRefusal(PngFault::MisplacedChunk, "PLTE");
        const uint32_t entries = head.length / 3;
        // A palette picture can have no more entries than its depth can index: 2-bit pixels allow
        // 4, which is 12 bytes of PLTE.
        const uint32_t most = info.colour == 3 ? std::min(256u, 1u << info.bitDepth) : 256u;
        if (sawPalette || head.length % 3 != 0 || entries == 0 || entries > most)
            return PngRefusal(PngFault::BadPalette);
        if (auto failure = readChunkData(head))
            return failure;
        sawPalette = true;
        // For RGB and RGBA the palette is only a suggestion for display, so it is checked and then
        // dropped.
        if (info.colour == 3)
            info.palette = m_chunk;
        return std::nullopt;
    }
    if (head.type == kTRNS) {
        // Grey names one transparent sample (2 bytes) and RGB three (6 bytes). The types with an
        // alpha channel get 0, which refuses the chunk. A palette picture has one byte an entry
        // and may list fewer entries than the palette has.
        const std::size_t wanted = info.colour == 0 ? 2 : info.colour == 2 ? 6 : 0;
        const bool fits = info.colour == 3 ? sawPalette && head.length <= info.palette.size() / 3
                                           : wanted != 0 && head.length == wanted;
        if (info.hasTransparency || !fits)
            return PngRefusal(PngFault::BadTransparency);
        // An ancillary chunk whose CRC does not match is skipped.
        if (auto failure = readChunkData(head)) {
            // Only the CRC mismatch is forgiven; a read error or a cut file still ends the
            // decoding. The reader already stands behind the chunk, so there is nothing left to
            // skip.
            if (failure->error != DecodeError::PngDecoder || failure->decoderCode != int(PngFault::BadCrc))
                return failure;
            return std::nullopt;
        }
        info.transparency = m_chunk;
        info.hasTransparency = true;
        return std::nullopt;
    }
    if (head.type == kIHDR)
        return PngRefusal(PngFault::MisplacedChunk, "IHDR");
    if (isCritical(head.type))
        return PngRefusal(PngFault::UnknownCritical, nameOf(head.type));
    // The 4 bytes added are the chunk's CRC, which goes unchecked here.
    return skip(int64_t{head.length} + 4);
}

std::optional<ReadFailure> PngChunkReader::checkDataCrc()
{
    if (auto failure = fill(4))
        return failure;
    if (takeBe32() != m_dataCrc)
        return PngRefusal(PngFault::BadCrc, "IDAT");
    return std::nullopt;
}

// The bytes of a piece are handed out before their chunk's CRC can be checked; a mismatch shows in
// the call that follows the chunk's last piece. Once the run is over, further calls keep returning
// an empty piece.
Expected<PngData, ReadFailure> PngChunkReader::nextData()
{
    // A loop and not a single test, because an IDAT chunk may be empty: its CRC is checked and the
    // next head read.
    while (m_dataLeft == 0) {
        if (m_dataOver)
            return PngData{};
        if (auto failure = checkDataCrc())
            return Fail(std::move(*failure));
        auto head = readChunkHead();
        if (!head)
            return Fail(head.error());
        if (head->type != kIDAT) {
            m_dataOver = true;
            // This head has been taken out of the buffer, so it is kept for readTail() to start
            // from.
            m_pending = *head;
            return PngData{};
        }
        m_dataLeft = head->length;
        m_dataCrc = crcOfType(kIDAT);
    }
    // One byte is enough to go on: a piece is whatever the buffer holds of this chunk. With 8192
    // bytes left and 5000 buffered, the piece has 5000 and 3192 stay for later calls.
    if (auto failure = fill(1))
        return Fail(std::move(*failure));
    const std::size_t take = std::min<std::size_t>(m_dataLeft, m_end - m_at);
    PngData piece{m_buffer.data() + m_at, take};
    m_dataCrc = crcOf(m_dataCrc, piece.bytes, take);
    m_at += take;
    m_dataLeft -= static_cast<uint32_t>(take);
    return piece;
}

// Draining the run first has the CRCs of unused IDAT chunks checked and makes sure m_pending is
// set.
std::optional<ReadFailure> PngChunkReader::readTail()
{
    for (;;) {
        auto piece = nextData();
        if (!piece)
            return piece.error();
        if (piece->size == 0)
            break;
    }
    ChunkHead head = m_pending;
    for (;;) {
        if (head.type == kIEND) {
            if (head.length != 0)
                return PngRefusal(PngFault::MisplacedChunk, "IEND");
            return readChunkData(head);
        }
        // m_pending itself is never an IDAT, so one seen here comes after some other chunk, and
        // the image data has to be one unbroken run.
        if (head.type == kIDAT)
            return PngRefusal(PngFault::SplitImageData);
        if (head.type == kIHDR || head.type == kPLTE)
            return PngRefusal(PngFault::MisplacedChunk, nameOf(head.type));
        if (isCritical(head.type))
            return PngRefusal(PngFault::UnknownCritical, nameOf(head.type));
        if (auto failure = skip(int64_t{head.length} + 4))
            return failure;
        auto next = readChunkHead();
        if (!next)
            return next.error();
        head = *next;
    }
}
