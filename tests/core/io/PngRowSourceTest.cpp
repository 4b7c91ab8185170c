// The PNG row source: every colour type and bit depth the decoder takes, in
// the engine's byte order, interlaced or not, on both of its paths (the
// whole inflate of small files and libspng's streaming inflate), which must
// agree byte for byte, also on what they refuse and why.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BmpBuilder.h"
#include "PngBuilder.h"
#include "io/PictureSource.h"

namespace {

struct Decoded {
    std::string failure; // empty when every row was read
    int bytesPerPixel = 0;
    bool hasAlpha = false;
    bool whole = false;
    std::vector<uint8_t> rows;
    bool operator==(const Decoded&) const = default;
};

// The PNG decoder's reason for a refusal; "refused" for one of the BMP
// reader's, "errno N" for a read error.
std::string Reason(const ReadFailure& failure)
{
    if (failure.error == DecodeError::ReadError)
        return "errno " + std::to_string(failure.osError);
    return failure.error >= DecodeError::PngDecoder ? ReadFailureReason(failure) : "refused";
}

// Opens and reads every row, a few at a time, with the whole inflate
// allowed (budget > 0) or not.
Decoded Decode(const std::vector<uint8_t>& bytes, int64_t budget, bool wantAlpha = false)
{
    const TempFile file(bytes, "picture.png");
    PictureOptions options;
    options.png.wholeInflateBytes = budget;
    auto source = OpenPicture(file.path(), SystemFileOpener(), options);
    Decoded out;
    if (!source) {
        out.failure = source.error().error == DecodeError::ReadError ? "refused" : Reason(source.error());
        return out;
    }
    RowSource& s = **source;
    out.hasAlpha = s.hasAlpha();
    if (wantAlpha) {
        EXPECT_TRUE(s.deliverAlpha());
    }
    out.bytesPerPixel = s.bytesPerPixel();
    out.whole = dynamic_cast<PngRowSource&>(s).inflatedWhole();
    const int64_t rowBytes = int64_t{s.width()} * s.bytesPerPixel();
    for (int64_t y = 0; y < s.height(); y += 3) {
        const int64_t count = std::min<int64_t>(3, s.height() - y);
        std::vector<uint8_t> block(static_cast<std::size_t>(s.blockBytes(count)));
        auto span = s.readRows(y, count, block.data());
        if (!span) {
            out.failure = Reason(span.error());
            return out;
        }
        for (int64_t i = 0; i < count; ++i)
            out.rows.insert(out.rows.end(), span->row(i), span->row(i) + rowBytes);
    }
    return out;
}

// Both paths, which must agree; returns the whole inflate's outcome.
Decoded DecodeBothWays(const std::vector<uint8_t>& bytes, bool wantAlpha = false)
{
    Decoded whole = Decode(bytes, int64_t{1} << 20, wantAlpha);
    Decoded streamed = Decode(bytes, 0, wantAlpha);
    EXPECT_FALSE(streamed.whole);
    streamed.whole = whole.whole;
    EXPECT_EQ(whole, streamed) << "the two paths differ: '" << whole.failure << "' / '" << streamed.failure << "'";
    return whole;
}

// A picture of `colours` distinct colours at most, with alphas below 255
// when `translucent`, and grey where the colour type is grey.
std::vector<Rgba> Pixels(int width, int height, PngColour colour, int colours, bool translucent)
{
    std::vector<Rgba> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int i = (x * 7 + y * 3) % colours;
            const auto v = static_cast<uint8_t>(i * 255 / std::max(1, colours - 1));
            Rgba p{v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(i * 37), 255};
            if (colour == PngColour::Grey || colour == PngColour::GreyAlpha)
                p.g = p.b = p.r;
            if (translucent)
                p.a = static_cast<uint8_t>(i * 16);
            pixels.push_back(p);
        }
    return pixels;
}

struct FormatCase {
    const char* name;
    PngColour colour;
    int bitDepth;
    int colours;
    bool translucent;
    std::optional<std::vector<uint8_t>> transparency;
    bool alpha; // what the decoder must say of the picture
};

class PngFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(PngFormats, DecodeIntoTheEngineOrderOnBothPathsInterlacedOrNot)
{
    const FormatCase& c = GetParam();
    const int width = 13, height = 11; // partial Adam7 passes and partial bytes of packed samples
    const std::vector<Rgba> pixels = Pixels(width, height, c.colour, c.colours, c.translucent);
    for (const bool interlaced : {false, true})
        for (const std::size_t idatBytes : {std::size_t{0}, std::size_t{7}}) {
            SCOPED_TRACE(std::string(interlaced ? "interlaced" : "not interlaced") + ", IDAT chunks of " +
                         std::to_string(idatBytes));
            PngBuild build = PngBuild().withColour(c.colour).withBitDepth(c.bitDepth).withInterlace(interlaced);
            build.withIdatBytes(idatBytes);
            if (c.transparency)
                build.withTransparency(*c.transparency);
            const Decoded decoded = DecodeBothWays(PngBytes(width, height, pixels, build));
            ASSERT_EQ(decoded.failure, "");
            EXPECT_TRUE(decoded.whole);
            EXPECT_EQ(decoded.hasAlpha, c.alpha);
            ASSERT_EQ(decoded.bytesPerPixel, c.alpha ? 4 : 3);
            EXPECT_EQ(decoded.rows, PngExpectedBytes(pixels, build, decoded.bytesPerPixel));
        }
}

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
    std::vector<uint8_t> block(static_cast<std::size_t>((*source)->blockBytes(2)));
    EXPECT_FALSE((*source)->readRows(2, 2, block.data()));
}

TEST(PictureSource, TheSignatureChoosesTheDecoderNotTheName)
{
    const std::vector<Rgba> pixels = RgbaGradient(3, 2, true);
    const TempFile pngNamedBmp(PngBytes(3, 2, pixels), "picture.bmp");
    auto png = OpenPicture(pngNamedBmp.path(), SystemFileOpener());
    ASSERT_TRUE(png);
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
    ASSERT_TRUE(first && second && third);

    std::unique_ptr<RowSource> a = std::move(*first), b = std::move(*third);
    MatchPixelSizes(a, b);
    EXPECT_EQ(a->bytesPerPixel(), 3) << "two pictures without alpha stay at 3 bytes";
    EXPECT_EQ(b->bytesPerPixel(), 3);

    std::unique_ptr<RowSource> c = std::move(*second);
    MatchPixelSizes(a, c);
    ASSERT_EQ(a->bytesPerPixel(), 4);
    ASSERT_EQ(c->bytesPerPixel(), 4);
    std::vector<uint8_t> block(static_cast<std::size_t>(a->blockBytes(height)));
    auto rows = a->readRows(0, height, block.data());
    ASSERT_TRUE(rows);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Bgr& p = bmpPixels[static_cast<std::size_t>(y) * width + x];
            const uint8_t* q = rows->row(y) + 4 * x;
            EXPECT_EQ((std::vector<uint8_t>{q[0], q[1], q[2], q[3]}), (std::vector<uint8_t>{p.b, p.g, p.r, 255}));
        }
}

struct RefusalCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* failure; // a part of the text that names the fault
    bool whole;          // whether the whole inflate still serves
};

class PngRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PngRefusals, BothPathsRefuseWithTheDecodersReasonOrNot)
{
    const RefusalCase& c = GetParam();
    const Decoded decoded = DecodeBothWays(c.bytes);
    if (*c.failure == '\0') {
        EXPECT_EQ(decoded.failure, "");
    } else {
        EXPECT_TRUE(decoded.rows.empty() || !decoded.failure.empty());
        EXPECT_NE(decoded.failure.find(c.failure), std::string::npos) << "'" << decoded.failure << "'";
    }
    EXPECT_EQ(decoded.whole, c.whole);
}

std::vector<RefusalCase> Refusals()
{
    const std::vector<Rgba> pixels = RgbaGradient(9, 7);
    const auto png = [&](PngBuild build) { return PngBytes(9, 7, pixels, build); };
    const std::vector<uint8_t> full = png(PngBuild());
    std::vector<uint8_t> garbage(60, 'x');
    std::copy(std::begin(kPngSignature), std::end(kPngSignature), garbage.begin());
    return {
        {"Grey16", png(PngBuild().withColour(PngColour::Grey).withBitDepth(16)), "16 bits a channel", false},
        {"Rgb16", png(PngBuild().withBitDepth(16)), "16 bits a channel", false},
        {"RgbAlpha16", png(PngBuild().withColour(PngColour::RgbAlpha).withBitDepth(16)), "16 bits a channel", false},
        {"HeaderCrc", png(PngBuild().withBadCrc("IHDR")), "PNG decoder:", false},
        {"ImageDataCrc", png(PngBuild().withBadCrc("IDAT").withIdatBytes(20)), "PNG decoder:", false},
        {"AncillaryCrcIsDiscarded", png(PngBuild().withText(PngBuild::Text::BeforeImageData).withBadCrc("tEXt")), "",
         false},
        {"TextBetweenImageData", png(PngBuild().withIdatBytes(20).withText(PngBuild::Text::BetweenImageData)),
         "PNG decoder:", false},
        {"CutInTheImageData", png(PngBuild().withCutAt(full.size() - 40)), "PNG decoder:", false},
        {"CutInTheHeader", png(PngBuild().withCutAt(20)), "PNG decoder:", false},
        {"CutBeforeTheEnd", png(PngBuild().withCutAt(full.size() - 6)), "", true},
        {"ClaimsHugeWidth", png(PngBuild().withWidthField(0x7FFFFFFF)), "PNG decoder:", false},
        {"ClaimsMoreRowsThanItHas", png(PngBuild().withHeightField(0x7FFFFFFF)), "PNG decoder:", false},
        // Found by fuzzing: a size whose inflated data overflows 64 bits.
        {"ClaimsMoreThan64BitsOfData",
         png(PngBuild().withColour(PngColour::RgbAlpha).withWidthField(0x7FFFFFFF).withHeightField(0x7FFFFFFF)),
         "PNG decoder:", false},
        {"ClaimsTooManyPixelsInterlaced", png(PngBuild().withInterlace().withWidthField(40000).withHeightField(40000)),
         "too large to decode whole", false},
        {"SignatureThenGarbage", garbage, "PNG decoder:", false},
    };
}

INSTANTIATE_TEST_SUITE_P(Faults, PngRefusals, ::testing::ValuesIn(Refusals()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
