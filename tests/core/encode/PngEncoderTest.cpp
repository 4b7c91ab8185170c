// The PNG encoder: what it writes decodes back to the same rows, with three
// channels or four, and a sink that fails stops it with the sink's errno.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "BmpBuilder.h"
#include "PngBuilder.h"
#include "encode/PngEncoder.h"
#include "encode/PngWholeEncoder.h"
#include "io/PictureSource.h"

namespace {

// Keeps the encoder's output in memory and can refuse a write, so that one class serves both the
// decoding tests and the failure test.
class Collect final : public PngEncoder::Sink {
public:
    std::vector<uint8_t> bytes;
    // The largest number of bytes accepted in total; the default is in practice no limit.
    std::size_t failAfter = SIZE_MAX;
    int write(const void* data, std::size_t count) override
    {
        // Tested before anything is stored, so a refused write leaves the bytes as they were. With
        // a limit of 100 and 90 bytes held, a write of 10 is accepted and one of 11 returns
        // ENOSPC.
        if (bytes.size() + count > failAfter)
            return ENOSPC;
        const auto* at = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), at, at + count);
        return 0;
    }
};

// The PNG file `png`, decoded by the command line's reader, holds `rows`
// in pixels of `channels` bytes.
void ExpectDecodesTo(const std::vector<uint8_t>& png, int channels, int height, const std::vector<uint8_t>& rows)
{
    // The reader works from a path, so the bytes go through a file. It is declared before the
    // source and therefore outlives it.
    const TempFile file(png, "encoded.png");
    auto source = OpenPicture(file.path(), SystemFileOpener());
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(source);
    ASSERT_EQ((*source)->bytesPerPixel(), channels);
    // The source itself says how large the buffer for these rows must be.
    std::vector<uint8_t> block(static_cast<std::size_t>((*source)->blockBytes(height)));
    auto decoded = (*source)->readRows(0, height, block.data());
    ASSERT_TRUE(decoded);
    // Reads on from row0 without a stride, so the decoded rows must lie directly one after
    // another.
    EXPECT_EQ(std::vector<uint8_t>(decoded->row0, decoded->row0 + rows.size()), rows);
}

TEST(PngEncoder, WhatItWritesDecodesToTheSameRows)
{
    for (const int channels : {3, 4}) {
        SCOPED_TRACE(std::to_string(channels) + " channels");
        // 23 rows in steps of 5 make four full blocks and a last one of 3, which is why the loop
        // limits the block height.
        const int width = 37, height = 23;
        // The same bytes are the encoder's input and the expected result of decoding.
        const std::vector<uint8_t> rows = PngExpectedBytes(RgbaGradient(width, height), PngBuild(), channels);
        Collect sink;
        PngEncoder encoder(sink, width, height, channels);
        // In uneven blocks, as the pass hands them over.
        for (int y = 0; y < height; y += 5)
            encoder.writeRows(rows.data() + y * width * channels, std::min(5, height - y), int64_t{width} * channels);
        ASSERT_EQ(encoder.error(), "");

        // The encoder still exists here, so the sink must hold the complete file once error() has
        // been asked.
        ExpectDecodesTo(sink.bytes, channels, height, rows);
    }
}

// The whole-picture encoder of thumbnails: the same rows back, with three
// channels or four, also a picture of one pixel.
TEST(PngEncoder, AWholePictureDecodesToTheSameRows)
{
    for (const int channels : {3, 4})
        for (const auto& [width, height] : {std::pair{37, 23}, std::pair{1, 1}}) {
            SCOPED_TRACE(std::to_string(channels) + " channels, " + std::to_string(width) + "x" + std::to_string(height));
            const std::vector<uint8_t> rows =
                PngExpectedBytes(RgbaGradient(width, height), PngBuild(), channels);
            // Filled in by the call below; it must still be empty afterwards for the returned
            // bytes to count as a picture.
            std::string error;
            const std::vector<uint8_t> png = EncodePngWhole(rows.data(), width, height, channels, error);
            ASSERT_EQ(error, "");

            ExpectDecodesTo(png, channels, height, rows);
        }
}

TEST(PngEncoder, APaletteDecodesToTheSameRowsWithItsTransparency)
{
    // Without alphas the picture decodes to three channels; with them, alphas[i] belongs to
    // palette[i] and the picture decodes to four.
    struct Case {
        std::vector<PngEncoder::Colour> palette;
        std::vector<uint8_t> alphas;
    };
    const Case cases[] = {
        {{{255, 255, 255}, {0, 0, 0}, {0, 159, 230}, {178, 114, 0}}, {}}, // two bits a pixel
        {{{0, 0, 0}, {128, 128, 128}}, {0, 255}},                          // one bit, the first transparent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.palette.size()) + " colours");
        // 13 pixels need 26 bits at two bits each and 13 bits at one bit each, and neither is a
        // multiple of 8.
        const int width = 13, height = 5; // rows that end inside a byte
        std::vector<uint8_t> rows, expected;
        for (int i = 0; i < width * height; ++i) {
            // Spreads the colours unevenly but repeatably: for i = 3, 21 % 11 is 10, which is
            // entry 2 of four colours or entry 0 of two.
            const std::size_t index = static_cast<std::size_t>(i * 7 % 11) % c.palette.size();
            // The encoder gets plain colours without alpha, so `rows` has three bytes a pixel even
            // where `expected` has four.
            rows.insert(rows.end(), c.palette[index].begin(), c.palette[index].end());
            expected.insert(expected.end(), c.palette[index].begin(), c.palette[index].end());
            if (!c.alphas.empty())
                expected.push_back(c.alphas[index]);
        }
        Collect sink;
        PngEncoder encoder(sink, width, height, c.palette, c.alphas);
        // The stride is that of the colour input, 39 bytes, not of the packed palette rows.
        encoder.writeRows(rows.data(), height, width * 3);
        ASSERT_EQ(encoder.error(), "");
        const TempFile file(sink.bytes, "palette.png");
        auto source = OpenPicture(file.path(), SystemFileOpener());
        ASSERT_TRUE(source);
        ASSERT_EQ((*source)->bytesPerPixel(), c.alphas.empty() ? 3 : 4);
        std::vector<uint8_t> block(static_cast<std::size_t>((*source)->blockBytes(height)));
        auto decoded = (*source)->readRows(0, height, block.data());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(std::vector<uint8_t>(decoded->row0, decoded->row0 + expected.size()), expected);
    }
}

TEST(PngEncoder, AFailingSinkStopsItWithItsErrno)
{
    const std::vector<uint8_t> rows = PngExpectedBytes(RgbaGradient(64, 64), PngBuild(), 3);
    Collect sink;
    // Relies on the encoded 64 x 64 gradient taking more than 100 bytes; a smaller file would
    // never reach the limit.
    sink.failAfter = 100;
    PngEncoder encoder(sink, 64, 64, 3);
    encoder.writeRows(rows.data(), 64, 64 * 3);
    // The sink's own code must come through unchanged, next to the text in error().
    EXPECT_EQ(encoder.sinkError(), ENOSPC);
    EXPECT_NE(encoder.error(), "");
}

TEST(PngEncoder, MissingRowsAreAnError)
{
    const std::vector<uint8_t> rows = PngExpectedBytes(RgbaGradient(8, 8), PngBuild(), 3);
    Collect sink;
    PngEncoder encoder(sink, 8, 8, 3);
    // Hands over 7 of the 8 rows. The sink accepts everything here, so the error can only come
    // from the missing row.
    encoder.writeRows(rows.data(), 7, 8 * 3);
    EXPECT_NE(encoder.error(), "");
}

} // namespace
