// The PNG row source: every colour type, bit depth, row filter and
// interlace setting the decoder takes, in the engine's byte order, checked
// against libspng's decoding of the same file; rows decoded ahead on the
// decoder's own thread and on the reader's, in slices of every size, which
// must agree byte for byte, also on what they refuse and why; and the
// checksums and claimed sizes it refuses.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "BmpBuilder.h"
#include "PngBuilder.h"
#include "ReferencePng.h"
#include "io/PictureSource.h"

namespace {

// Everything one decode yields, compared as a whole by DecodeBothWays. A picture refused when
// opened leaves the defaults, 0 bytes a pixel and no rows; one refused while reading keeps its
// pixel size and alpha flag but gives up its rows.
struct Decoded {
    std::string failure; // empty when every row was read
    int bytesPerPixel = 0;
    bool hasAlpha = false;
    std::vector<uint8_t> rows;
    bool operator==(const Decoded&) const = default;
    // gtest calls this when a comparison fails; it prints the size of the rows, which can run to
    // megabytes, instead of the bytes.
    friend void PrintTo(const Decoded& d, std::ostream* os)
    {
        *os << "'" << d.failure << "', " << d.bytesPerPixel << " bytes a pixel, " << d.rows.size() << " bytes of rows";
    }
};

// The PNG decoder's reason for a refusal; "refused" for one of the BMP
// reader's, "errno N" for a read error.
std::string Reason(const ReadFailure& failure)
{
    if (failure.error == DecodeError::ReadError)
        return "errno " + std::to_string(failure.osError);
    // This leans on the order of the enumerators: PngDecoder and all values after it are reported
    // with their text, all before it as "refused".
    return failure.error >= DecodeError::PngDecoder ? ReadFailureReason(failure) : "refused";
}

// Opens and reads every row, `rowsPerRead` at a time.
Decoded Decode(const std::vector<uint8_t>& bytes, const PngOptions& png, bool wantAlpha = false, int64_t rowsPerRead = 3)
{
    // Declared before the source, so it is destroyed after the source that reads from its path.
    const TempFile file(bytes, "picture.png");
    PictureOptions options;
    options.png = png;
    auto source = OpenPicture(file.path(), SystemFileOpener(), options);
    Decoded out;
    if (!source) {
        // A read error on opening is folded into "refused" without its number; one met later, in
        // readRows, keeps its errno through Reason.
        out.failure = source.error().error == DecodeError::ReadError ? "refused" : Reason(source.error());
        return out;
    }
    RowSource& s = **source;
    // Taken before deliverAlpha is called, so it tells of the file and not of the layout asked
    // for.
    out.hasAlpha = s.hasAlpha();
    // This has to come before bytesPerPixel is read: the request can turn 3 bytes a pixel into 4,
    // and the row length and the block's size below both follow from that number.
    if (wantAlpha) {
        EXPECT_TRUE(s.deliverAlpha());
    }
    out.bytesPerPixel = s.bytesPerPixel();
    const int64_t rowBytes = int64_t{s.width()} * s.bytesPerPixel();
    // One block, sized for a full read, serves every read; the last one may be shorter. 11 rows at
    // 3 a read are taken as 3, 3, 3 and 2.
    std::vector<uint8_t> block(static_cast<std::size_t>(s.blockBytes(rowsPerRead)));
    for (int64_t y = 0; y < s.height(); y += rowsPerRead) {
        const int64_t count = std::min<int64_t>(rowsPerRead, s.height() - y);
        auto span = s.readRows(y, count, block.data());
        if (!span) {
            // The rows before a fault depend on how far ahead the decoder
            // had got: only the reason counts.
            out.failure = Reason(span.error());
            out.rows.clear();
            return out;
        }
        // Rows are fetched through the span one at a time, since their order and spacing in the
        // block are the source's own affair. Only the pixel bytes are copied, so the result is
        // tightly packed, top row first.
        for (int64_t i = 0; i < count; ++i)
            out.rows.insert(out.rows.end(), span->row(i), span->row(i) + rowBytes);
    }
    return out;
}

// Decoded ahead on the decoder's thread in its usual slices, and on the
// reader's thread in slices of a row or two (a ring of two slots), which must
// agree; returns the first.
Decoded DecodeBothWays(const std::vector<uint8_t>& bytes, bool wantAlpha = false)
{
    const Decoded ahead = Decode(bytes, PngOptions{}, wantAlpha);
    // The ring is twice the slice, 1 and 2 bytes or 100 and 200. Rows are also read two at a time
    // here against three above, so agreement shows too that the size of a read does not matter.
    for (const int64_t sliceBytes : {1, 100}) {
        PngOptions inReader;
        inReader.decodeAhead = false;
        inReader.ring = PngRingShape{sliceBytes, 2 * sliceBytes};
        const Decoded small = Decode(bytes, inReader, wantAlpha, 2);
        // EXPECT rather than ASSERT, which gtest allows only in functions returning void. After a
        // difference the caller still gets the first result and goes on with its own checks.
        EXPECT_EQ(ahead, small) << "slices of " << sliceBytes << " bytes differ: '" << ahead.failure << "' / '"
                                << small.failure << "'";
    }
    return ahead;
}

// A picture of `colours` distinct colours at most, with alphas below 255
// when `translucent`, and grey where the colour type is grey.
std::vector<Rgba> Pixels(int width, int height, PngColour colour, int colours, bool translucent)
{
    std::vector<Rgba> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The index runs within 0 to colours - 1, moving on by 7 along a row and by 3 down a
            // column, so neighbours differ and the filters have something to predict.
            const int i = (x * 7 + y * 3) % colours;
            // Spreads the indices over 0 to 255. With 16 colours index 7 gives 7 * 255 / 15 = 119,
            // a multiple of 17, which a 4-bit grey sample holds exactly; 4 and 2 colours likewise
            // fit 2 bits and 1 bit. The max keeps a single colour from dividing by zero.
            const auto v = static_cast<uint8_t>(i * 255 / std::max(1, colours - 1));
            Rgba p{v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(i * 37), 255};
            if (colour == PngColour::Grey || colour == PngColour::GreyAlpha)
                p.g = p.b = p.r;
            // The cast wraps at 256, so the alphas are multiples of 16 from 0 to 240 and never
            // reach 255, however many colours there are.
            if (translucent)
                p.a = static_cast<uint8_t>(i * 16);
            pixels.push_back(p);
        }
    return pixels;
}

// One kind of PNG and what to draw in it. The number of colours must suit the format: grey levels
// have to fall on values the bit depth can hold, and a palette can have no more entries than its
// indices can name.
struct FormatCase {
    const char* name;
    PngColour colour;
    int bitDepth;
    int colours;
    bool translucent;
    // The raw bytes of a tRNS chunk, or nothing to leave the builder's choice alone.
    // PaletteWithAlpha sets none and gets its alpha from translucent pixels instead.
    std::optional<std::vector<uint8_t>> transparency;
    bool alpha; // what the decoder must say of the picture
};

class PngFormats : public ::testing::TestWithParam<FormatCase> {};

// Each format is written as 2 * 6 * 2 = 24 files, and DecodeBothWays decodes each file three
// times. Filters 0 to 4 are PNG's None, Sub, Up, Average and Paeth.
TEST_P(PngFormats, DecodeIntoTheEngineOrderAsLibspngDoesForEveryFilterAndInterlace)
{
    const FormatCase& c = GetParam();
    // At 1 bit a sample, 13 pixels fill one byte and 5 bits of the next. The first Adam7 pass
    // takes every eighth column and row, here columns 0 and 8 and rows 0 and 8.
    const int width = 13, height = 11; // partial Adam7 passes and partial bytes of packed samples
    const std::vector<Rgba> pixels = Pixels(width, height, c.colour, c.colours, c.translucent);
    for (const bool interlaced : {false, true})
        for (const int filter : {-1, 0, 1, 2, 3, 4})
            for (const std::size_t idatBytes : {std::size_t{0}, std::size_t{7}}) {
                SCOPED_TRACE(std::string(interlaced ? "interlaced" : "not interlaced") + ", filter " +
                             std::to_string(filter) + ", IDAT chunks of " + std::to_string(idatBytes));
                PngBuild build = PngBuild().withColour(c.colour).withBitDepth(c.bitDepth).withInterlace(interlaced);
                build.withIdatBytes(idatBytes).withFilter(filter);
                if (c.transparency)
                    build.withTransparency(*c.transparency);
                const std::vector<uint8_t> file = PngBytes(width, height, pixels, build);
                const Decoded decoded = DecodeBothWays(file);
                // The test stops here on a refusal, as the rows would be empty and the comparisons
                // below would only add noise. The pixel size is asserted too, because both
                // expectations are built from it.
                ASSERT_EQ(decoded.failure, "");
                EXPECT_EQ(decoded.hasAlpha, c.alpha);
                ASSERT_EQ(decoded.bytesPerPixel, c.alpha ? 4 : 3);
                // The rows are held against two sources: the pixels that went into the file, and
                // libspng's reading of it below. The second shows that the file really says what
                // the builder meant, so a mistake in building is not taken for one in decoding.
                EXPECT_EQ(decoded.rows, PngExpectedBytes(pixels, build, decoded.bytesPerPixel));
                const ReferencePng reference = DecodeWithLibspng(file, decoded.bytesPerPixel);
                ASSERT_EQ(reference.text, "");
                EXPECT_EQ(reference.hasAlpha, c.alpha);
                EXPECT_EQ(decoded.rows, reference.rows);
            }
}

// The colour-key cases draw opaque pixels and still expect alpha, because the key makes one colour
// transparent. tRNS stores two bytes a sample, high byte first, so {0, 0, 0, 255, 0, 0} is (0,
// 255, 0). With 9 colours the levels go 0, 31, 63 and up, so only index 0 matches the grey key.
// The names become test names, which gtest wants unique and without punctuation.
INSTANTIATE_TEST_SUITE_P(
    ColourTypes, PngFormats,
    ::testing::Values(FormatCase{"Rgb", PngColour::Rgb, 8, 200, false, std::nullopt, false},
                      FormatCase{"RgbAlpha", PngColour::RgbAlpha, 8, 200, true, std::nullopt, true},
                      FormatCase{"Grey", PngColour::Grey, 8, 200, false, std::nullopt, false},
                      FormatCase{"Grey4", PngColour::Grey, 4, 16, false, std::nullopt, false},
                      FormatCase{"Grey2", PngColour::Grey, 2, 4, false, std::nullopt, false},
                      FormatCase{"Grey1", PngColour::Grey, 1, 2, false, std::nullopt, false},
                      FormatCase{"GreyAlpha", PngColour::GreyAlpha, 8, 200, true, std::nullopt, true},
                      FormatCase{"Palette", PngColour::Palette, 8, 150, false, std::nullopt, false},
                      FormatCase{"Palette4", PngColour::Palette, 4, 16, false, std::nullopt, false},
                      FormatCase{"Palette1", PngColour::Palette, 1, 2, false, std::nullopt, false},
                      FormatCase{"PaletteWithAlpha", PngColour::Palette, 8, 12, true, std::nullopt, true},
                      // 8-bit keys: grey 0, and the colour (0, 255, 0) of colour index 0
                      FormatCase{"GreyColourKey", PngColour::Grey, 8, 9, false, std::vector<uint8_t>{0, 0}, true},
                      FormatCase{"RgbColourKey", PngColour::Rgb, 8, 9, false,
                                 std::vector<uint8_t>{0, 0, 0, 255, 0, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Asking for alpha changes the layout to 4 bytes a pixel, while the picture itself is still
// reported as having none.
TEST(PngRowSource, AnOpaquePictureDeliversAlpha255WhenAsked)
{
    const std::vector<Rgba> pixels = RgbaGradient(6, 5, true);
    const Decoded decoded = DecodeBothWays(PngBytes(6, 5, pixels), true);
    ASSERT_EQ(decoded.failure, "");
    EXPECT_FALSE(decoded.hasAlpha);
    EXPECT_EQ(decoded.bytesPerPixel, 4);
    EXPECT_EQ(decoded.rows, PngExpectedBytes(pixels, PngBuild(), 4));
}

TEST(PngRowSource, RowsMustBeReadInOrder)
{
    const TempFile file(PngBytes(4, 6, RgbaGradient(4, 6, true)), "picture.png");
    auto source = OpenPicture(file.path(), SystemFileOpener());
    ASSERT_TRUE(source);
    EXPECT_TRUE((*source)->sequential());
    // Large enough for the two rows asked for. The read below starts at row 2 with rows 0 and 1
    // unread, so the order is all that is wrong with it.
    std::vector<uint8_t> block(static_cast<std::size_t>((*source)->blockBytes(2)));
    EXPECT_FALSE((*source)->readRows(2, 2, block.data()));
}

TEST(PictureSource, TheSignatureChoosesTheDecoderNotTheName)
{
    const std::vector<Rgba> pixels = RgbaGradient(3, 2, true);
    const TempFile pngNamedBmp(PngBytes(3, 2, pixels), "picture.bmp");
    auto png = OpenPicture(pngNamedBmp.path(), SystemFileOpener());
    ASSERT_TRUE(png);
    // The type of the source shows which decoder was picked; the file's extension says the
    // opposite in both halves of this test.
    EXPECT_NE(dynamic_cast<PngRowSource*>(png->get()), nullptr);

    const TempFile bmpNamedPng(BmpBytes(3, 2, GradientPixels(3, 2)), "picture.png");
    auto bmp = OpenPicture(bmpNamedPng.path(), SystemFileOpener());
    ASSERT_TRUE(bmp);
    EXPECT_NE(dynamic_cast<BmpRowSource*>(bmp->get()), nullptr);

    // Neither: the BMP reader's checks speak.
    const TempFile other(std::vector<uint8_t>(40, 'x'), "picture.png");
    auto refused = OpenPicture(other.path(), SystemFileOpener());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().error, DecodeError::FileHeader3);
    // The text belongs to the PNG decoder, which had no part in this refusal.
    EXPECT_EQ(refused.error().decoderText, "");
}

TEST(PictureSource, APictureWithAlphaWidensItsPartner)
{
    const int width = 5, height = 4;
    const std::vector<Bgr> bmpPixels = GradientPixels(width, height);
    const TempFile bmp(BmpBytes(width, height, bmpPixels), "first.bmp");
    const TempFile png(PngBytes(width, height, RgbaGradient(width, height), PngBuild().withColour(PngColour::RgbAlpha)),
                       "second.png");
    const TempFile opaque(PngBytes(width, height, RgbaGradient(width, height, true)), "third.png");
    auto first = OpenPicture(bmp.path(), SystemFileOpener());
    auto second = OpenPicture(png.path(), SystemFileOpener());
    auto third = OpenPicture(opaque.path(), SystemFileOpener());
    // The results are dereferenced and moved from below, which is only valid if all three opened.
    ASSERT_TRUE(first && second && third);

    // The two opaque pictures are matched first. The same BMP source is then matched with the
    // translucent one, and once widened it could no longer show that a pair without alpha stays at
    // 3 bytes.
    std::unique_ptr<RowSource> a = std::move(*first), b = std::move(*third);
    MatchPixelSizes(a, b);
    EXPECT_EQ(a->bytesPerPixel(), 3) << "two pictures without alpha stay at 3 bytes";
    EXPECT_EQ(b->bytesPerPixel(), 3);

    std::unique_ptr<RowSource> c = std::move(*second);
    MatchPixelSizes(a, c);
    ASSERT_EQ(a->bytesPerPixel(), 4);
    ASSERT_EQ(c->bytesPerPixel(), 4);
    // Sized only after the match, since widening changes the answer: 5 * 4 pixels now need at
    // least 80 bytes, where 3 bytes a pixel would need 60.
    std::vector<uint8_t> block(static_cast<std::size_t>(a->blockBytes(height)));
    auto rows = a->readRows(0, height, block.data());
    ASSERT_TRUE(rows);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Bgr& p = bmpPixels[static_cast<std::size_t>(y) * width + x];
            const uint8_t* q = rows->row(y) + 4 * x;
            // The colours must survive the widening and the added alpha must be 255. Whole pixels
            // are compared as vectors, so a failure prints all four bytes.
            EXPECT_EQ((std::vector<uint8_t>{q[0], q[1], q[2], q[3]}), (std::vector<uint8_t>{p.b, p.g, p.r, 255}));
        }
}

struct RefusalCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* failure; // how the refusal's text starts; empty for none
    // Prints the case by its name in place of its bytes.
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class PngRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PngRefusals, EveryWayOfDecodingRefusesWithTheSameReasonOrNot)
{
    const RefusalCase& c = GetParam();
    const Decoded decoded = DecodeBothWays(c.bytes);
    // An empty expectation needs its own check, as every text starts with the empty string and the
    // prefix test below would pass on any failure.
    if (*c.failure == '\0') {
        EXPECT_EQ(decoded.failure, "");
    } else {
        // Searching backwards from position 0 can only match at the start, so a result of 0 means
        // the text begins with the expected words.
        EXPECT_EQ(decoded.failure.rfind(std::string(c.failure), 0), 0u) << "'" << decoded.failure << "'";
    }
}

// Noise, which deflate cannot shrink: a file of w x h x 4 bytes and more.
std::vector<Rgba> Noise(int width, int height)
{
    // The fixed seed gives the same pixels on every run, and braces evaluate the four calls from
    // left to right, so red always takes the first number.
    std::mt19937 random(7);
    std::vector<Rgba> pixels(static_cast<std::size_t>(width) * height);
    for (Rgba& p : pixels)
        p = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
             static_cast<uint8_t>(random())};
    return pixels;
}

std::vector<RefusalCase> Refusals()
{
    const std::vector<Rgba> pixels = RgbaGradient(9, 7);
    const auto png = [&](PngBuild build) { return PngBytes(9, 7, pixels, build); };
    // The intact file; its length is what the cuts below count back from.
    const std::vector<uint8_t> full = png(PngBuild());
    std::vector<uint8_t> garbage(60, 'x');
    // The 8 signature bytes replace the first of the 60, so the file is taken for a PNG and then
    // fails at its first chunk.
    std::copy(std::begin(kPngSignature), std::end(kPngSignature), garbage.begin());
    const PngBuild palette = PngBuild().withColour(PngColour::Palette);
    // Chunks of 20 bytes give several IDATs, so that the last one is not also the first.
    const PngBuild interlaced = PngBuild().withInterlace().withIdatBytes(20);
    // Damage to a critical chunk refuses the file, while tEXt and tRNS, which are ancillary, are
    // dropped and the picture still decodes. The cuts follow the layout: 20 bytes end after the
    // width in IHDR, 12 off the end remove exactly IEND (length, type and CRC of 4 bytes each),
    // and 6 leave half of it. At 4 bytes a pixel and a filter byte a row, 0x7FFFFFFF both ways
    // comes to just under 2^64, past a signed 64-bit count.
    return {
        {"Grey16", png(PngBuild().withColour(PngColour::Grey).withBitDepth(16)), "a PNG with 16 bits a channel"},
        {"Rgb16", png(PngBuild().withBitDepth(16)), "a PNG with 16 bits a channel"},
        {"RgbAlpha16", png(PngBuild().withColour(PngColour::RgbAlpha).withBitDepth(16)), "a PNG with 16 bits a channel"},
        {"HeaderCrc", png(PngBuild().withBadCrc("IHDR")), "PNG decoder: the CRC of the IHDR chunk"},
        {"PaletteCrc", png(PngBuild(palette).withBadCrc("PLTE")), "PNG decoder: the CRC of the PLTE chunk"},
        {"ImageDataCrc", png(PngBuild().withBadCrc("IDAT").withIdatBytes(20)), "PNG decoder: the CRC of the IDAT"},
        {"LastImageDataCrc", png(PngBuild().withBadCrc("IDAT", true).withIdatBytes(20)),
         "PNG decoder: the CRC of the IDAT"},
        {"OnlyImageDataCrc", png(PngBuild().withBadCrc("IDAT", true)), "PNG decoder: the CRC of the IDAT"},
        {"LastImageDataCrcInterlaced", png(PngBuild(interlaced).withBadCrc("IDAT", true)),
         "PNG decoder: the CRC of the IDAT"},
        {"EndCrc", png(PngBuild().withBadCrc("IEND")), "PNG decoder: the CRC of the IEND chunk"},
        {"Adler32", png(PngBuild().withBadAdler()), "PNG decoder: the Adler-32 checksum"},
        {"Adler32Interlaced", png(PngBuild(interlaced).withBadAdler()), "PNG decoder: the Adler-32 checksum"},
        {"AncillaryCrcIsDiscarded", png(PngBuild().withText(PngBuild::Text::BeforeImageData).withBadCrc("tEXt")), ""},
        {"TransparencyCrcIsDiscarded", png(PngBuild(palette).withTransparency({0, 0}).withBadCrc("tRNS")), ""},
        {"TextBetweenImageData", png(PngBuild().withIdatBytes(20).withText(PngBuild::Text::BetweenImageData)),
         "PNG decoder:"},
        {"CutInTheImageData", png(PngBuild().withCutAt(full.size() - 40)), "PNG decoder:"},
        {"CutInTheHeader", png(PngBuild().withCutAt(20)), "PNG decoder: the file is cut short"},
        {"CutInTheEnd", png(PngBuild().withCutAt(full.size() - 6)), "PNG decoder: the file is cut short"},
        {"NoEnd", png(PngBuild().withCutAt(full.size() - 12)), "PNG decoder: the file is cut short"},
        {"NoEndInterlaced", png(PngBuild(interlaced).withCutAt(png(interlaced).size() - 12)),
         "PNG decoder: the file is cut short"},
        {"ClaimsHugeWidth", png(PngBuild().withWidthField(0x7FFFFFFF)), "PNG decoder: the picture is wider"},
        {"ClaimsMoreRowsThanItHas", png(PngBuild().withHeightField(0x7FFFFFFF)),
         "PNG decoder: the file is too short to hold"},
        // A 70-byte file claiming a row of 50 million pixels: refused before
        // a row is allocated.
        {"ClaimsARowItCannotHold", png(PngBuild().withWidthField(50000000).withHeightField(1)),
         "PNG decoder: the file is too short to hold"},
        // Found by fuzzing: a size whose inflated data overflows 64 bits.
        {"ClaimsMoreThan64BitsOfData",
         png(PngBuild().withColour(PngColour::RgbAlpha).withWidthField(0x7FFFFFFF).withHeightField(0x7FFFFFFF)),
         "PNG decoder:"},
        {"ClaimsMoreThan64BitsOfDataNarrower",
         png(PngBuild().withColour(PngColour::RgbAlpha).withWidthField(0x1FFFFFFF).withHeightField(0x7FFFFFFF)),
         "PNG decoder: the file is too short to hold"},
        {"ClaimsTooManyPixelsInterlaced", png(PngBuild().withInterlace().withWidthField(40000).withHeightField(40000)),
         "the interlaced PNG is too large to decode whole"},
        {"SignatureThenGarbage", garbage, "PNG decoder: the file does not start with a 13-byte IHDR"},
    };
}

INSTANTIATE_TEST_SUITE_P(Faults, PngRefusals, ::testing::ValuesIn(Refusals()),
                         [](const auto& info) { return std::string(info.param.name); });

// Checksums on a file larger than every buffer and slice of the decoder:
// the last IDAT's CRC and the Adler-32 are found after the last row's bytes,
// and the last rows are not handed over before they are checked.
TEST(PngRowSource, ChecksumsOfALargeFileAreCheckedBeforeItsLastRows)
{
    const int width = 1800, height = 1800; // 13 MB of noise
    const std::vector<Rgba> pixels = Noise(width, height);
    // 1 MiB chunks split the 12.96 million bytes of pixels into 13 IDATs, and the Adler-32, which
    // ends the zlib stream, lies in the last.
    const PngBuild build = PngBuild().withColour(PngColour::RgbAlpha).withLevel(1).withIdatBytes(std::size_t{1} << 20);
    const std::vector<uint8_t> good = PngBytes(width, height, pixels, build);
    // Guards the test itself: had the noise shrunk, the file might fit the buffers and the late
    // checks would not be put to the test.
    ASSERT_GT(good.size(), std::size_t{12} << 20);
    // 64 rows a read make 29 reads, the last of only 8 rows.
    const Decoded decoded = Decode(good, PngOptions{}, false, 64);
    ASSERT_EQ(decoded.failure, "");
    EXPECT_EQ(decoded.rows, PngExpectedBytes(pixels, build, 4));
    const struct {
        const char* name;
        PngBuild build;
        const char* failure;
    } faults[] = {
        {"last IDAT", PngBuild(build).withBadCrc("IDAT", true), "PNG decoder: the CRC of the IDAT chunk"},
        {"IEND", PngBuild(build).withBadCrc("IEND"), "PNG decoder: the CRC of the IEND chunk"},
        {"Adler-32", PngBuild(build).withBadAdler(), "PNG decoder: the Adler-32 checksum"},
        {"no IEND", PngBuild(build).withCutAt(good.size() - 12), "PNG decoder: the file is cut short"},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Only the thread differs between the two runs; slices and ring keep their defaults,
        // unlike in DecodeBothWays.
        for (const bool ahead : {true, false}) {
            PngOptions options;
            options.decodeAhead = ahead;
            // Decode calls nothing after the read that brings the last rows. A checksum found
            // wrong only later would leave the failure empty, so the expected reason proves the
            // check came before those rows were handed over.
            const Decoded refused = Decode(PngBytes(width, height, pixels, fault.build), options, false, 64);
            EXPECT_EQ(refused.failure.rfind(fault.failure, 0), 0u) << refused.failure;
        }
    }
}

// Image data split into chunks of every size around the inflater's pieces
// and the decoder's slices, with empty IDAT chunks among them.
TEST(PngRowSource, ImageDataSplitAnywhereDecodesTheSame)
{
    const int width = 300, height = 200;
    const std::vector<Rgba> pixels = Noise(width, height);
    const PngBuild rgb = PngBuild().withLevel(1);
    // Worked out once, since how the stream is split has no bearing on the pixels. The noise has
    // random alphas, which 3 bytes a pixel leave out.
    const std::vector<uint8_t> expected = PngExpectedBytes(pixels, rgb, 3);
    // The reader's buffer holds 64 KiB.
    for (const std::size_t idatBytes : {std::size_t{1}, std::size_t{4093}, std::size_t{65535}, std::size_t{65536},
                                        std::size_t{65537}, std::size_t{262145}}) {
        SCOPED_TRACE("IDAT chunks of " + std::to_string(idatBytes));
        const Decoded decoded = DecodeBothWays(PngBytes(width, height, pixels, PngBuild(rgb).withIdatBytes(idatBytes)));
        ASSERT_EQ(decoded.failure, "");
        EXPECT_EQ(decoded.rows, expected);
    }
    // Empty IDAT chunks between the others.
    std::vector<uint8_t> file = PngBytes(width, height, pixels, PngBuild(rgb).withIdatBytes(5000));
    // Length 0, the type, no data, and the CRC. A PNG chunk's CRC covers type and data, so an
    // empty IDAT always has this one.
    const uint8_t empty[12] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
    // IHDR takes 4 bytes of length, 4 of type, 13 of data and 4 of CRC, 25 in all, so the first
    // IDAT starts at byte 33.
    std::size_t at = 8 + 25; // past the signature and IHDR
    for (int k = 0; k < 3; ++k) {
        file.insert(file.begin() + static_cast<std::ptrdiff_t>(at), std::begin(empty), std::end(empty));
        // Steps over the empty chunk just inserted and the full one after it, 12 bytes of framing
        // and 5000 of data. The insertions land at 33, 5057 and 10081: one before the first IDAT
        // and two between later ones. This holds only while those chunks are full, which the noise
        // sees to.
        at += 12 + 12 + 5000;
    }
    const Decoded decoded = DecodeBothWays(file);
    ASSERT_EQ(decoded.failure, "");
    EXPECT_EQ(decoded.rows, expected);
}

} // namespace
