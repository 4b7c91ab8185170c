#pragma once
// The chunks of a PNG file, read in order through a buffer of their own:
// lengths and types checked, every critical chunk's CRC checked (IHDR, PLTE
// and tRNS before their bytes are used, each IDAT at its end, IEND), and the
// rules of their order. Ancillary chunks other than tRNS are skipped unread.

#include <cstdint>
#include <optional>
#include <vector>

#include "base/Expected.h"
#include "base/RawBytes.h"
#include "io/InputFile.h"
#include "io/ReadFailure.h"

// The header's fields and what the decoder keeps of the chunks before the
// image data.
struct PngInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t bitDepth = 0;
    uint8_t colour = 0; // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    bool interlaced = false;
    std::vector<uint8_t> palette;      // red, green, blue of each entry
    std::vector<uint8_t> transparency; // the tRNS chunk's bytes
    bool hasTransparency = false;

    int channels() const;                    // samples a pixel
    int filterBytes() const;                 // bytes a pixel for the row filters, at least 1
    int64_t rowBytes(int64_t width) const;   // the bytes of a row of `width` pixels, without its filter byte
};

// A piece of the image data: valid until the next call on the reader.
struct PngData {
    const uint8_t* bytes = nullptr;
    std::size_t size = 0;
};

class PngChunkReader {
public:
    explicit PngChunkReader(InputFile& file);

    // The signature, the header and every chunk up to the first IDAT.
    Expected<PngInfo, ReadFailure> readHead();
    // Where the first IDAT chunk's data starts in the file.
    int64_t imageDataStart() const { return m_imageDataStart; }
    // The next piece of the image data, each IDAT's CRC checked at its end;
    // an empty piece when the run of IDAT chunks is over.
    Expected<PngData, ReadFailure> nextData();
    // After the image data: the rest of the IDAT run and the chunks up to
    // IEND, checked.
    std::optional<ReadFailure> readTail();

private:
    struct ChunkHead {
        uint32_t length = 0;
        uint32_t type = 0;
    };
    Expected<ChunkHead, ReadFailure> readChunkHead();
    // The whole chunk `head` into m_chunk, its CRC checked.
    std::optional<ReadFailure> readChunkData(const ChunkHead& head);
    std::optional<ReadFailure> skip(int64_t bytes);
    std::optional<ReadFailure> takeHeadChunk(const ChunkHead& head, PngInfo& info, bool& sawPalette);
    // At least `bytes` (at most the buffer's size) buffered, or the reason not.
    std::optional<ReadFailure> fill(std::size_t bytes);
    uint32_t takeBe32();
    std::optional<ReadFailure> checkDataCrc();

    InputFile& m_file;
    RawBytes m_buffer;
    std::size_t m_at = 0;  // the next unread byte in m_buffer
    std::size_t m_end = 0; // the end of the bytes buffered
    int64_t m_filePosition = 0; // the file position of m_buffer[m_end]
    std::vector<uint8_t> m_chunk;
    int64_t m_imageDataStart = 0;
    // The IDAT chunk being read: bytes left, and its CRC so far.
    uint32_t m_dataLeft = 0;
    uint32_t m_dataCrc = 0;
    bool m_dataOver = false; // the run of IDAT chunks has ended
    ChunkHead m_pending;     // the chunk after it, its head read
};
