#pragma once
// The image data of a small PNG inflated in one call to libdeflate, and the
// file given back to libspng with that data stored uncompressed, so that
// libspng does everything but the inflating: chunk rules, unfiltering,
// palettes, transparency, interlacing (the rows of 8-bit RGB and RGBA
// pictures are unfiltered by PngRowSource straight from the data). zlib's streaming inflate, which
// libspng uses, takes several times as long on screenshots.
//
// The stream handed back holds the file's own bytes up to its first IDAT
// chunk, then IDAT chunks holding a zlib stream of stored blocks with the
// inflated data, then IEND. Its IDAT chunks carry no CRC and its zlib stream
// no Adler-32: the decoder is told not to check them, since both were
// checked here on the original data.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "io/InputFile.h"

// Bytes that are written before they are read: no time goes into zeroing
// them first.
struct RawBytes {
    RawBytes() = default;
    explicit RawBytes(std::size_t count) : data(new uint8_t[count]), size(count) {}
    std::unique_ptr<uint8_t[]> data;
    std::size_t size = 0;
};

class PngWholeImage {
public:
    // Copies the next `length` bytes of the stream to `out`; false at its end.
    bool read(uint8_t* out, std::size_t length);

    // The inflated image data: each row's filter byte and filtered bytes.
    const uint8_t* inflated() const { return m_inflated.data.get(); }
    std::size_t inflatedSize() const { return m_inflated.size; }

    // For InflatePngWhole.
    PngWholeImage() = default;
    PngWholeImage(std::vector<uint8_t> head, RawBytes inflated);

private:
    void nextChunk();

    std::vector<uint8_t> m_head;     // the file up to its first IDAT chunk
    RawBytes m_inflated;             // the image data, inflated
    std::size_t m_headAt = 0;
    // The chunk being handed out: a header part, a slice of the inflated
    // data, a trailer part.
    uint8_t m_prefix[8 + 2 + 5] = {};
    std::size_t m_prefixLength = 0;
    std::size_t m_dataAt = 0;     // where the slice starts in m_inflated
    std::size_t m_dataLength = 0; // its length
    uint8_t m_suffix[4 + 4] = {};
    std::size_t m_suffixLength = 0;
    std::size_t m_chunkAt = 0; // bytes of the chunk handed out so far
    std::size_t m_inflatedAt = 0; // inflated bytes placed in chunks so far
    int m_stage = 0;              // 0 first IDAT, 1 more IDATs, 2 IEND, 3 the end
};

// The stream for `file` when it is a clean PNG whose file and inflated image
// data take at most `budget` bytes together: every chunk up to the end of
// the image data whole with a right CRC, the IDAT chunks in one run, and a
// zlib stream that inflates to exactly the bytes the header's rows need and
// ends with the data. Nothing otherwise: the caller then decodes the file on
// libspng's own path, which finds and names the fault.
std::optional<PngWholeImage> InflatePngWhole(InputFile& file, int64_t budget);
