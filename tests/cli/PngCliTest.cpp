// ortlan-compare on PNG files: chosen by their signature, compared as their
// BMP twins are, alpha as a fourth channel, pictures written as PNG when
// their names end in .png, and every refusal an exit 2 with the decoder's
// reason and no picture left behind.

#include <filesystem>
#include <fstream>

#include "CliFixture.h"
#include "JsonValue.h"

namespace {

using PngCliTest = CliFixture;

// Gives at most the first bytes of a file. A shorter file gives what it holds and one that cannot
// be opened gives an empty string, so a comparison with a signature fails plainly.
std::string ReadFileStart(const std::string& path, std::size_t bytes)
{
    std::ifstream in(path, std::ios::binary);
    std::string start(bytes, '\0');
    in.read(start.data(), static_cast<std::streamsize>(bytes));
    // gcount is what the read really took. Without this cut, a short file would come back padded
    // with zero bytes to the full length.
    start.resize(static_cast<std::size_t>(in.gcount()));
    return start;
}

// The gradient with every seventh pixel, from the first on, changed in green alone. The step is 3
// + i % 40, so from 3 to 42: pixel 0 gets 3, pixel 7 gets 10, pixel 49 gets 12. The cast wraps
// past 255, yet no step is a multiple of 256, so each touched pixel does differ.
std::vector<Bgr> Changed(int width, int height)
{
    std::vector<Bgr> pixels = GradientPixels(width, height);
    for (std::size_t i = 0; i < pixels.size(); i += 7)
        pixels[i].g = static_cast<uint8_t>(pixels[i].g + 3 + i % 40);
    return pixels;
}

TEST_F(PngCliTest, PngPairsGiveWhatTheirBmpTwinsGive)
{
    const int w = 19, h = 13;
    // Both pictures come from the same gradient, and 20, the tolerance used below, lies inside the
    // range of steps in Changed, so the tolerant method meets differences on either side of it.
    const std::vector<Bgr> a = GradientPixels(w, h), b = Changed(w, h);
    const std::string bmpA = bmp("a.bmp", w, h, a), bmpB = bmp("b.bmp", w, h, b);
    struct Twin {
        const char* name;
        PngBuild build;
    };
    // The same pixels stored in three ways. At 19 by 13 neither side is a multiple of 8, so the
    // interlaced build also has incomplete 8 by 8 blocks at the right and bottom edges.
    const Twin twins[] = {{"plain", PngBuild()},
                          {"interlaced", PngBuild().withInterlace()},
                          {"split", PngBuild().withIdatBytes(50)}};
    // The first list spells out its type because a nested braced list gives the loop nothing to
    // deduce from; the others then convert to it.
    for (const std::vector<std::string>& method :
         {std::vector<std::string>{"--method", "exact"}, {"--method", "tolerant", "--luminance", "20"},
          {"--method", "neighbourhood"}}) {
        std::vector<std::string> args = method;
        args.insert(args.end(), {bmpA, bmpB});
        const ProcessResult expected = RunCompare(args);
        // The BMP run is the yardstick, so it must have found differences. Otherwise a PNG run
        // could agree with it merely by failing in the same way.
        ASSERT_EQ(expected.status, 1) << expected.err;
        for (const Twin& twin : twins) {
            SCOPED_TRACE(method[1] + ", " + twin.name);
            const std::string pngA = png(std::string(twin.name) + "-a.png", w, h, ToRgba(a), twin.build);
            const std::string pngB = png(std::string(twin.name) + "-b.png", w, h, ToRgba(b), twin.build);
            // Two PNGs, and a PNG against a BMP either way round.
            for (const auto& [first, second] : {std::pair{pngA, pngB}, {pngA, bmpB}, {bmpA, pngB}}) {
                // Start again from the bare options, or the paths of the run before would still be
                // in the list.
                args = method;
                args.insert(args.end(), {first, second});
                const ProcessResult r = RunCompare(args);
                EXPECT_EQ(r.status, expected.status) << r.err;
                // The whole text can be compared although the file names differ, because this
                // output names neither file. The JSON output does, and needs a replacement in the
                // test of equal bytes below.
                EXPECT_EQ(r.out, expected.out);
                EXPECT_EQ(r.err, "");
            }
        }
    }
}

// Each name claims the other format. Choosing by name would hand both files to the wrong decoder,
// and the run could not end in 0.
TEST_F(PngCliTest, TheSignatureDecidesNotTheName)
{
    const std::vector<Bgr> pixels = GradientPixels(5, 4);
    const std::string pngNamedBmp = dir.write("png-inside.bmp", PngBytes(5, 4, ToRgba(pixels)));
    const std::string bmpNamedPng = bmp("bmp-inside.png", 5, 4, pixels);
    const ProcessResult r = RunCompare({"-s", pngNamedBmp, bmpNamedPng});
    EXPECT_EQ(r.status, 0) << r.err;
}

// Alpha is a fourth channel, with the thresholds applied to it as to the
// others; a picture without alpha has 255 there.
TEST_F(PngCliTest, AlphaIsComparedAsAFourthChannel)
{
    const int w = 4, h = 3;
    std::vector<Rgba> opaque = ToRgba(GradientPixels(w, h));
    std::vector<Rgba> translucent = opaque;
    // One pixel, at column 1 of row 1, and only in alpha: 255 - 250 = 5. Its colours stay equal,
    // so whatever the cases below find unmatched comes from alpha alone.
    translucent[5].a = 250;
    // Alpha has to be asked for. The default build, used for opaque.png, stores none, and the 250
    // would be lost in it.
    const PngBuild rgba = PngBuild().withColour(PngColour::RgbAlpha);
    const std::string opaqueRgb = png("opaque.png", w, h, opaque);
    const std::string opaqueRgba = png("opaque-rgba.png", w, h, opaque, rgba);
    const std::string translucentRgba = png("translucent.png", w, h, translucent, rgba);
    const std::string opaqueBmp = bmp("opaque.bmp", w, h, GradientPixels(w, h));
    struct Case {
        std::string first, second;
        std::vector<std::string> options;
        int status;
        const char* unmatched;
    };
    // The last two cases fix the edge of the tolerance: a difference of 5 is unmatched at 4 and
    // matched at 5, so the limit itself still counts as a match.
    const Case cases[] = {
        {opaqueRgb, opaqueRgba, {}, 0, "0"},          // a missing alpha is 255
        {opaqueBmp, opaqueRgba, {}, 0, "0"},          // for a BMP too
        {opaqueBmp, translucentRgba, {}, 1, "1"},     // alpha 250 against 255
        {opaqueRgba, translucentRgba, {"--method", "tolerant", "--luminance", "4"}, 1, "1"},
        {opaqueRgba, translucentRgba, {"--method", "tolerant", "--luminance", "5"}, 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + " / " + c.second);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--json", c.first, c.second});
        const ProcessResult r = RunCompare(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        const auto json = ParseJson(r.out);
        // Stops here if the output is no JSON, since the next line dereferences the result.
        ASSERT_TRUE(json) << r.out;
        EXPECT_EQ((*json)["unmatched"].text, c.unmatched);
    }
}

TEST_F(PngCliTest, PicturesNamedPngAreWrittenAsPng)
{
    const int w = 21, h = 9;
    const std::vector<Bgr> a = GradientPixels(w, h), b = Changed(w, h);
    const std::string first = png("a.png", w, h, ToRgba(a)), second = png("b.png", w, h, ToRgba(b));
    // The two runs differ in the names of their pictures and in nothing else, so any difference in
    // the pixels comes from the writing.
    const ProcessResult asBmp = RunCompare({"-s", "--map-style", "three-state", "--map", path("map.bmp"), "--masked",
                                            path("masked.bmp"), first, second});
    ASSERT_EQ(asBmp.status, 1) << asBmp.err;
    const ProcessResult asPng = RunCompare({"-s", "--map-style", "three-state", "--map", path("map.png"), "--masked",
                                            path("masked.PNG"), first, second});
    ASSERT_EQ(asPng.status, 1) << asPng.err;
    // The pairs hold const char pointers, so names of different lengths fit one type. The capital
    // ending in masked.PNG has to count as .png too.
    for (const auto& [pngName, bmpName] : {std::pair{"map.png", "map.bmp"}, {"masked.PNG", "masked.bmp"}}) {
        SCOPED_TRACE(pngName);
        // Equal pixels would not tell which format was written, so the eight bytes of the PNG
        // signature are looked at first.
        EXPECT_EQ(ReadFileStart(path(pngName), 8), std::string("\x89PNG\r\n\x1a\n", 8));
        const DecodedPicture written = DecodePicture(path(pngName));
        const DecodedPicture twin = DecodePicture(path(bmpName));
        EXPECT_EQ(written.width, w);
        EXPECT_EQ(written.height, h);
        EXPECT_EQ(written.bytes, twin.bytes);
    }
    // The names are in byte order, which puts the capital P of masked.PNG before the b of
    // masked.bmp. The full list also shows that no working file stays behind.
    EXPECT_EQ(folderContents(), (std::vector<std::string>{"a.png", "b.png", "map.bmp", "map.png", "masked.PNG",
                                                          "masked.bmp"}));
}

// A PNG map holds the same pixels as its BMP twin in either style, with
// pixels matched through the tolerance and pixels left out by a mask.
TEST_F(PngCliTest, PngMapsShowWhatBmpMapsShow)
{
    const int w = 21, h = 9;
    std::vector<Bgr> a = GradientPixels(w, h), b = Changed(w, h);
    // Pixel 3 is no multiple of 7, so Changed left it equal. Flipping one bit puts blue exactly 4
    // away, up or down, without overflow.
    b[3].b = static_cast<uint8_t>(a[3].b ^ 4); // within the tolerance below
    const std::string first = png("a.png", w, h, ToRgba(a)), second = png("b.png", w, h, ToRgba(b));
    std::vector<Bgr> mask(static_cast<std::size_t>(w) * h, Bgr{255, 255, 255});
    // Pixel 5 is equal in both pictures; pixel 21 + 7 = 28 is a multiple of 7 and has green 31
    // apart. The mask so marks one pixel of each kind.
    mask[5] = mask[w + 7] = Bgr{0, 0, 0};
    const std::string ignore = bmp("mask.bmp", w, h, mask);
    for (const char* style : {"plain", "three-state"}) {
        SCOPED_TRACE(style);
        const std::vector<std::string> options = {"-s", "--method", "tolerant", "--luminance", "8", "--ignore",
                                                  ignore, "--map-style", style, first, second};
        std::vector<std::string> args = options;
        // The map option follows the two files here, so options have to be accepted after them as
        // well.
        args.insert(args.end(), {"--map", path("map.bmp")});
        ASSERT_EQ(RunCompare(args).status, 1);
        args = options;
        args.insert(args.end(), {"--map", path("map.png")});
        // Both styles write to the same two names. A failed run must stop the test, or the map of
        // the style before could be compared instead.
        ASSERT_EQ(RunCompare(args).status, 1);
        EXPECT_EQ(DecodePicture(path("map.png")).bytes, DecodePicture(path("map.bmp")).bytes);
    }
}

TEST_F(PngCliTest, TheMaskedPngKeepsTheFirstImagesAlpha)
{
    std::vector<Rgba> first = RgbaGradient(6, 2);
    std::vector<Rgba> second = first;
    // If the sum wraps past 255 the red values are 206 apart instead of 50, so the pixel differs
    // either way.
    second[3].r = static_cast<uint8_t>(second[3].r + 50);
    const PngBuild rgba = PngBuild().withColour(PngColour::RgbAlpha);
    const ProcessResult r = RunCompare({"-s", "--masked", path("masked.png"), png("a.png", 6, 2, first, rgba),
                                        png("b.png", 6, 2, second, rgba)});
    ASSERT_EQ(r.status, 1) << r.err;
    const DecodedPicture masked = DecodePicture(path("masked.png"));
    // The expected bytes below are laid out with four to a pixel; with three the comparison would
    // say nothing about alpha.
    ASSERT_EQ(masked.bytesPerPixel, 4);
    std::vector<Rgba> expected = first;
    expected[3] = {128, 128, 128, 255}; // unmatched: opaque grey
    EXPECT_EQ(masked.bytes, PngExpectedBytes(expected, rgba, 4));
}

// Two files with the same bytes are decoded once and their rows serve both
// sides; the outcome is that of two files of the same pixels.
TEST_F(PngCliTest, FilesWithTheSameBytesCompareAsAnyEqualPictures)
{
    const int w = 23, h = 17;
    const std::vector<Rgba> pixels = RgbaGradient(w, h);
    const PngBuild rgba = PngBuild().withColour(PngColour::RgbAlpha);
    const std::string file = png("x.png", w, h, pixels, rgba);
    const std::string copy = png("copy.png", w, h, pixels, rgba);
    // The same pixels in different bytes: other chunk sizes and another row filter. This file has
    // to be decoded by itself, which makes its run the yardstick for the shared decoding.
    const std::string other = png("other.png", w, h, pixels, PngBuild(rgba).withIdatBytes(40).withFilter(2));
    std::vector<Bgr> mask(static_cast<std::size_t>(w) * h, Bgr{255, 255, 255});
    mask[30] = Bgr{0, 0, 0};
    const std::string ignore = bmp("mask.bmp", w, h, mask);
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--method", "exact"}, {"--method", "neighbourhood", "--luminance", "0"},
          {"--method", "tolerant", "--ignore", ignore}}) {
        std::vector<std::string> args = options;
        args.insert(args.end(), {"--json", file, other});
        const ProcessResult expected = RunCompare(args);
        ASSERT_EQ(expected.status, 0) << expected.err;
        // First a second file with equal bytes, then the very same path given twice.
        for (const std::string& second : {copy, file}) {
            args = options;
            args.insert(args.end(), {"--json", file, second});
            const ProcessResult r = RunCompare(args);
            EXPECT_EQ(r.status, 0) << r.err;
            std::string out = r.out;
            // The JSON names its files, so the second path is exchanged for that of the yardstick
            // run. The search starts at the "second" key because, when one path is given twice,
            // its first appearance belongs to the first picture. All the rest must be equal as it
            // stands.
            out.replace(out.find(second, out.find("\"second\"")), second.size(), other);
            EXPECT_EQ(out, expected.out);
        }
    }
}

TEST_F(PngCliTest, RefusalsExitTwoWithTheReasonAndWriteNothing)
{
    const std::vector<Rgba> pixels = RgbaGradient(9, 7, true);
    const std::vector<uint8_t> whole = PngBytes(9, 7, pixels);
    const std::string good = png("good.png", 9, 7, pixels);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message; // a part of standard error
    };
    // The cuts are counted from the end. An IEND chunk takes 12 bytes (length, type and CRC, no
    // data), so taking off 12 removes just that chunk, while 30 reaches past it into what comes
    // before. 0x7FFFFFFF is the largest width or height the PNG format allows.
    const Case cases[] = {
        {"sixteen.png", PngBytes(9, 7, pixels, PngBuild().withBitDepth(16)), "16 bits a channel"},
        {"cut.png", std::vector<uint8_t>(whole.begin(), whole.end() - 30), "PNG decoder: "},
        {"crc.png", PngBytes(9, 7, pixels, PngBuild().withBadCrc("IHDR")), "PNG decoder: "},
        {"huge.png", PngBytes(9, 7, pixels, PngBuild().withWidthField(0x7FFFFFFF).withHeightField(0x7FFFFFFF)),
         "PNG decoder: "},
        // Faults found only after the last row's bytes: every row was read
        // and compared before them.
        {"last-idat-crc.png", PngBytes(9, 7, pixels, PngBuild().withIdatBytes(16).withBadCrc("IDAT", true)),
         "PNG decoder: the CRC of the IDAT chunk does not match"},
        {"adler.png", PngBytes(9, 7, pixels, PngBuild().withBadAdler()), "PNG decoder: the Adler-32 checksum"},
        {"no-iend.png", std::vector<uint8_t>(whole.begin(), whole.end() - 12), "PNG decoder: the file is cut short"},
        {"row-it-cannot-hold.png", PngBytes(9, 7, pixels, PngBuild().withWidthField(50000000).withHeightField(1)),
         "PNG decoder: the file is too short to hold"},
    };
    for (const Case& c : cases) {
        // The faulty file stands on either side in turn, with a readable picture opposite, so a
        // refusal cannot depend on which one is opened first.
        for (const bool first : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (first ? " first" : " second"));
            const std::string bad = dir.write(c.name, c.bytes);
            const ProcessResult r =
                RunCompare({"--map", path("map.png"), "--masked", path("masked.bmp"), first ? bad : good,
                            first ? good : bad});
            EXPECT_EQ(r.status, 2);
            EXPECT_EQ(r.out, "");
            // The message must name the faulty file, not its readable partner.
            EXPECT_NE(r.err.find(std::string("ortlan-compare: ") + bad + ": "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            EXPECT_FALSE(std::filesystem::exists(path("map.png")));
            EXPECT_FALSE(std::filesystem::exists(path("masked.bmp")));
            // Written anew in each round and removed here, so that the list after the loops can
            // show whether the program itself left something behind.
            std::filesystem::remove(bad);
        }
    }
    // Catches leftovers under names other than the two checked in the loop.
    EXPECT_EQ(folderContents(), (std::vector<std::string>{"good.png"}));
}

} // namespace
