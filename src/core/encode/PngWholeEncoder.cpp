/*
 * Builds a PNG file in memory: every row is laid out behind its filter byte with red first, the
 * lot is compressed in one libdeflate call, and the result becomes the only IDAT chunk, between
 * IHDR and IEND. An allocation that fails on the way ends in an empty result and a text in error.
 */
#include "encode/PngWholeEncoder.h"

#include <libdeflate.h>

#include <cstring>
#include <memory>
#include <new>

#include "base/ChannelOrder.h"

namespace {

// Fastest of libdeflate's levels: a thumbnail is written once and read once.
constexpr int kLevel = 1;

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// Most significant byte first, as PNG has it: 300 becomes 00 00 01 2C.
void put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (const int shift : {24, 16, 8, 0})
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, std::size_t length)
{
    put32(out, static_cast<uint32_t>(length));
    // Taken after the length, since a chunk's CRC covers only its type and data.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + length);
    put32(out, libdeflate_crc32(0, out.data() + start, length + 4));
}

} // namespace

std::vector<uint8_t> EncodePngWhole(const uint8_t* rows, int32_t width, int32_t height, int channels,
                                    std::string& error)
{
    try {
        // Each row behind its filter byte (0: none), red first.
        const auto rowBytes = static_cast<std::size_t>(width) * channels;
        // A row of 2 pixels of 3 channels takes 7 bytes: the filter byte and 6 of colour.
        std::vector<uint8_t> raw((rowBytes + 1) * static_cast<std::size_t>(height));
        for (int32_t y = 0; y < height; ++y) {
            uint8_t* out = raw.data() + y * (rowBytes + 1);
            const uint8_t* in = rows + y * rowBytes;
            out[0] = 0;
            if (channels == 4) {
                std::memcpy(out + 1, in, rowBytes);
                ExchangeRedBlue4(out + 1, width);
            } else {
                ExchangeRedBlue3(in, out + 1, width);
            }
        }
        const std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(libdeflate_alloc_compressor(kLevel));
        if (!compressor)
            throw std::bad_alloc();
        std::vector<uint8_t> deflated(libdeflate_zlib_compress_bound(compressor.get(), raw.size()));
        // The buffer has the worst-case size, so the compression cannot run out of room; the
        // resize then cuts it to the bytes written.
        deflated.resize(libdeflate_zlib_compress(compressor.get(), raw.data(), raw.size(), deflated.data(),
                                                 deflated.size()));

        std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        // The chunks add 49 bytes to the compressed data, 12 around each of the three and 13 of
        // header, so 64 avoids a reallocation.
        png.reserve(png.size() + deflated.size() + 64);
        std::vector<uint8_t> header;
        put32(header, static_cast<uint32_t>(width));
        put32(header, static_cast<uint32_t>(height));
        // 8 bits a channel, truecolour (with alpha), deflate, no filter
        // method but the standard one, not interlaced.
        header.insert(header.end(), {8, static_cast<uint8_t>(channels == 4 ? 6 : 2), 0, 0, 0});
        putChunk(png, "IHDR", header.data(), header.size());
        putChunk(png, "IDAT", deflated.data(), deflated.size());
        putChunk(png, "IEND", nullptr, 0);
        return png;
    } catch (const std::bad_alloc&) {
        error = "PNG encoder: no memory";
        return {};
    }
}
