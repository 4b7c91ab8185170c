// PNG files streamed through the pass, which reads them in order and carries
// the neighbourhood's halo rows from block to block: the same counts, report
// and pictures as the document gives for BMP files of the same pixels, for
// every method, with one worker and several and blocks of one row and many;
// and a decoder's refusal in the middle of the pass stops it with the
// decoder's reason.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "BmpBuilder.h"
#include "ComparisonPaths.h"
#include "PngBuilder.h"

namespace {

std::vector<Bgr> Noisy(int width, int height, unsigned seed)
{
    std::vector<Bgr> pixels = GradientPixels(width, height);
    std::mt19937 random(seed);
    for (Bgr& p : pixels)
        if (random() % 100 < 15)
            p.r = static_cast<uint8_t>(p.r + 1 + random() % 20);
    // A small block moved by one pixel, which the neighbourhood forgives.
    for (int y = height / 3; y < height / 2; ++y)
        for (int x = width / 3; x + 1 < width / 2; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] = pixels[static_cast<std::size_t>(y) * width + x + 1];
    return pixels;
}

struct Picture {
    int width;
    int height;
    std::vector<Bgr> pixels;
};

struct TwinCase {
    const char* name;
    Picture first;
    Picture second;
    bool firstPng;
    bool secondPng;
    PngBuild build; // how the PNGs are written
    friend void PrintTo(const TwinCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<TwinCase> Twins()
{
    const auto picture = [](int w, int h, unsigned seed) {
        return Picture{w, h, seed == 0 ? GradientPixels(w, h) : Noisy(w, h, seed)};
    };
    const PngBuild plain;
    const PngBuild interlaced = PngBuild().withInterlace();
    const PngBuild palette = PngBuild().withColour(PngColour::Palette);
    return {
        {"BothPng", picture(23, 17, 0), picture(23, 17, 3), true, true, plain},
        {"FirstPngOnly", picture(23, 17, 5), picture(23, 17, 0), true, false, plain},
        {"SecondPngOnly", picture(23, 17, 0), picture(23, 17, 6), false, true, plain},
        {"FirstTallerAndWider", picture(31, 25, 7), picture(23, 17, 0), true, true, plain},
        {"SecondTallerAndWider", picture(23, 17, 0), picture(31, 25, 8), true, true, plain},
        {"Interlaced", picture(23, 17, 9), picture(23, 17, 0), true, true, interlaced},
        {"OneRow", picture(40, 1, 10), picture(40, 1, 0), true, true, plain},
        {"OneColumn", picture(1, 30, 11), picture(1, 30, 0), true, true, plain},
        {"Palette", picture(8, 8, 0), picture(8, 8, 0), true, true, palette},
    };
}

class PngTwinsMatchTheDocument : public ::testing::TestWithParam<TwinCase> {};

TEST_P(PngTwinsMatchTheDocument, ForEveryMethodAndTuning)
{
    const TwinCase& c = GetParam();
    TempDir dir;
    const auto write = [&](const std::string& name, const Picture& p, bool png) {
        return png ? dir.write(name + ".png", PngBytes(p.width, p.height, ToRgba(p.pixels), c.build))
                   : dir.write(name + ".bmp", BmpBytes(p.width, p.height, p.pixels));
    };
    const std::string firstBmp = write("first", c.first, false), secondBmp = write("second", c.second, false);
    const std::string first = write("first", c.first, c.firstPng), second = write("second", c.second, c.secondPng);
    const CompareSettings settings[] = {
        {CompareMethod::Exact, 0, 0},
        {CompareMethod::Tolerant, 6, 0},
        {CompareMethod::Neighbourhood, 6, 1},
        {CompareMethod::Neighbourhood, 0, 1},
    };
    for (const CompareSettings& s : settings) {
        SCOPED_TRACE("method " + std::to_string(static_cast<int>(s.method)) + " luminance " +
                     std::to_string(s.luminance));
        const PathOutcome document = CompareThroughDocument(firstBmp, secondBmp, s);
        ASSERT_EQ(document.failure, "");
        for (const PassOptions& tuning : PassTunings()) {
            const PathOutcome streamed = CompareByStreaming(first, second, s, tuning);
            EXPECT_EQ(streamed, document) << "streamed " << Describe(streamed) << ", document " << Describe(document)
                                          << " (workers " << tuning.workers << ", block " << tuning.blockBytes << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, PngTwinsMatchTheDocument, ::testing::ValuesIn(Twins()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PngStreaming, ADecoderRefusalInThePassStopsItWithTheReason)
{
    TempDir dir;
    const std::vector<Rgba> pixels = ToRgba(GradientPixels(30, 40));
    const std::vector<uint8_t> whole = PngBytes(30, 40, pixels, PngBuild().withFilter(0));
    // Cut in the middle of the image data: the header reads, the rows stop.
    const std::string cut = dir.write("cut.png", std::vector<uint8_t>(whole.begin(), whole.end() - 200));
    const std::string good = dir.write("good.png", whole);
    for (const PassOptions& tuning : PassTunings()) {
        for (const bool cutFirst : {true, false}) {
            const PathOutcome streamed = CompareByStreaming(cutFirst ? cut : good, cutFirst ? good : cut,
                                                            {CompareMethod::Neighbourhood, 10, 1}, tuning);
            EXPECT_EQ(streamed.failure.rfind("PNG decoder: ", 0), 0u) << streamed.failure;
            EXPECT_EQ(streamed.matched, 0);
        }
    }
}

} // namespace
