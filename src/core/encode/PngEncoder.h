#pragma once
// A PNG written row by row with libspng, top row first, from rows in the
// engine's byte order (blue, green, red, and alpha when there are four
// channels). Compression favours speed: zlib level 1 and no row filter,
// which suits both the pictures of a comparison (long runs of white, black
// and grey) and a small thumbnail. A picture of at most four colours, like
// a comparison map, can be written with a palette, one or two bits a pixel.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct spng_ctx;

class PngEncoder {
public:
    // Where the encoded bytes go: 0, or an errno that stops the encoding.
    class Sink {
    public:
        virtual ~Sink() = default;
        virtual int write(const void* bytes, std::size_t count) = 0;
    };
    // A sink that keeps the encoded file in memory.
    class MemorySink final : public Sink {
    public:
        std::vector<uint8_t> bytes;
        int write(const void* data, std::size_t count) override
        {
            const auto* at = static_cast<const uint8_t*>(data);
            bytes.insert(bytes.end(), at, at + count);
            return 0;
        }
    };

    // A colour as the rows hold it: blue, green, red.
    using Colour = std::array<uint8_t, 3>;

    // A picture of width x height pixels of `channels` (3 or 4) bytes.
    PngEncoder(Sink& sink, int32_t width, int32_t height, int channels);
    // A picture whose 3-byte pixels all have one of the (at most four)
    // colours of `palette`, written with that palette at one bit a pixel for
    // two colours, two for three or four; a pixel of another colour is
    // written as the first. `alphas`, when given, holds an alpha for each
    // entry (0 transparent).
    PngEncoder(Sink& sink, int32_t width, int32_t height, const std::vector<Colour>& palette,
               const std::vector<uint8_t>& alphas = {});
    ~PngEncoder();
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    // The next `count` rows, `stride` bytes apart. Does nothing once a write
    // has failed.
    void writeRows(const uint8_t* rows, int64_t count, int64_t stride);
    // For a palette picture: the next `count` rows as palette indices, one
    // byte a pixel, `stride` bytes apart.
    void writeIndexRows(const uint8_t* rows, int64_t count, int64_t stride);

    // After the last row: empty when the whole file went to the sink,
    // otherwise what failed (a sentence without the file's name).
    std::string error() const;
    // The sink's errno when it was the sink that failed, else 0.
    int sinkError() const { return m_sinkError; }

private:
    void start(uint8_t colourType, uint8_t bitDepth);
    static int write(spng_ctx* context, void* user, void* bytes, std::size_t count);
    // One row in the file's form into m_row: red first, or packed indices.
    void fileRow(const uint8_t* in);
    void packIndices(const uint8_t* indices);
    void encodeRow();

    Sink& m_sink;
    int32_t m_width;
    int32_t m_height;
    int m_channels;
    std::vector<uint32_t> m_palette; // blue | green << 8 | red << 16 of each entry
    int m_bits = 8;                  // a palette index's bits
    std::vector<uint8_t> m_indices;  // a row's palette indices, before they are packed
    int64_t m_rowsWritten = 0;
    int m_code = 0;      // libspng's first error
    int m_sinkError = 0; // the sink's errno
    std::vector<uint8_t> m_row;
    struct Context;
    std::unique_ptr<Context> m_context;
};
