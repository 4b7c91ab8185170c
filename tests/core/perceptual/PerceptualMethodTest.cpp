// The perceptual method's own promises, on pairs where they are easy to get
// wrong: a disc and a line with shaded edges drawn again a fraction of a
// pixel to the right, with a few real changes (what two renderings of one
// page look like). The outcomes add up to the counts, counting anti-aliased
// pixels moves exactly them into the unmatched, the counts kept for all
// thresholds agree with runs at each, and the shared area of two pictures of
// different sizes is compared as a picture of its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "GridPicture.h"
#include "perceptual/Background.h"
#include "perceptual/ComparePerceptual.h"

namespace {

using perceptual::Counts;
using perceptual::Metric;
using perceptual::Outcome;
using perceptual::Settings;

// A picture of its own bytes.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 3;
    std::vector<uint8_t> bytes;
    ImageDesc desc() { return ImageDesc{bytes.data(), width, height, bytesPerPixel, width * bytesPerPixel}; }
    uint8_t* pixel(int32_t x, int32_t y) { return bytes.data() + (int64_t{y} * width + x) * bytesPerPixel; }
};

// The share of pixel (x, y) that a disc and a slanted line cover, by 4 x 4
// samples, with everything moved `shift` pixels to the right.
double coverage(int32_t x, int32_t y, double shift)
{
    int32_t inside = 0;
    for (int32_t sy = 0; sy < 4; ++sy)
        for (int32_t sx = 0; sx < 4; ++sx) {
            const double px = x + (sx + 0.5) / 4 - shift;
            const double py = y + (sy + 0.5) / 4;
            const bool disc = (px - 14) * (px - 14) + (py - 12) * (py - 12) <= 8.3 * 8.3;
            const bool line = std::fabs(px - 28 - py * 0.3) < 0.7;
            inside += disc || line;
        }
    return inside / 16.0;
}

// Dark blue shapes on white, or with alpha: the shapes opaque, the ground
// half transparent.
Picture shapes(double shift, bool withAlpha)
{
    Picture picture{40, 26, withAlpha ? 4 : 3, {}};
    picture.bytes.resize(static_cast<std::size_t>(picture.width) * picture.height * picture.bytesPerPixel);
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x) {
            const double k = coverage(x, y, shift);
            const auto mix = [&](double ground, double shape) { return static_cast<uint8_t>(std::lround(ground + (shape - ground) * k)); };
            uint8_t* p = picture.pixel(x, y);
            p[0] = mix(255, 120);
            p[1] = mix(255, 40);
            p[2] = mix(255, 20);
            if (withAlpha)
                p[3] = mix(128, 255);
        }
    return picture;
}

// The pair: the shapes, and the shapes 0.4 pixels to the right with a grey dot
// added and a pixel a little off.
std::array<Picture, 2> renderings(bool withAlpha)
{
    Picture first = shapes(0, withAlpha);
    Picture second = shapes(0.4, withAlpha);
    std::fill_n(second.pixel(3, 22), 3, uint8_t{40});
    second.pixel(36, 2)[1] -= 9;
    return {first, second};
}

struct Tally {
    std::array<int64_t, 4> outcomes{};
    Counts counts;
};

Tally compare(Picture& first, Picture& second, const Settings& settings)
{
    std::vector<Outcome> outcomes;
    Tally tally;
    tally.counts = perceptual::ComparePictures(first.desc(), second.desc(), settings, &outcomes);
    for (const Outcome outcome : outcomes)
        ++tally.outcomes[static_cast<std::size_t>(outcome)];
    return tally;
}

class PerceptualMethod : public testing::TestWithParam<std::tuple<Metric, bool>> {
protected:
    Metric metric() const { return std::get<0>(GetParam()); }
    bool withAlpha() const { return std::get<1>(GetParam()); }
};

TEST_P(PerceptualMethod, OutcomesAddUpToTheCounts)
{
    auto [first, second] = renderings(withAlpha());
    int64_t identical = 0;
    for (int32_t y = 0; y < first.height; ++y)
        for (int32_t x = 0; x < first.width; ++x)
            identical += std::equal(first.pixel(x, y), first.pixel(x, y) + first.bytesPerPixel, second.pixel(x, y));
    for (const bool countAntialiased : {false, true})
        for (const int32_t threshold : {0, 50, 100, 300}) {
            SCOPED_TRACE(testing::Message() << "threshold " << threshold << (countAntialiased ? ", counting anti-aliased" : ""));
            const Tally tally = compare(first, second, Settings{metric(), threshold, countAntialiased});
            EXPECT_EQ(tally.outcomes[size_t(Outcome::Equal)], identical);
            EXPECT_EQ(tally.outcomes[size_t(Outcome::BelowThreshold)], tally.counts.belowThreshold);
            EXPECT_EQ(tally.outcomes[size_t(Outcome::Antialiased)], tally.counts.antialiased);
            EXPECT_EQ(tally.outcomes[size_t(Outcome::Unmatched)], tally.counts.unmatched);
            EXPECT_EQ(identical + tally.counts.belowThreshold + tally.counts.antialiased + tally.counts.unmatched,
                      int64_t{first.width} * first.height);
        }
}

TEST_P(PerceptualMethod, CountingAntialiasedPixelsMakesThemUnmatched)
{
    auto [first, second] = renderings(withAlpha());
    for (const int32_t threshold : {0, 50, 100, 300}) {
        SCOPED_TRACE(testing::Message() << "threshold " << threshold);
        const Counts leftOut = compare(first, second, Settings{metric(), threshold, false}).counts;
        const Counts counted = compare(first, second, Settings{metric(), threshold, true}).counts;
        EXPECT_GT(leftOut.antialiased, 0); // the pair has teeth
        EXPECT_EQ(counted.antialiased, 0);
        EXPECT_EQ(counted.unmatched, leftOut.unmatched + leftOut.antialiased);
        EXPECT_EQ(counted.belowThreshold, leftOut.belowThreshold);
    }
}

TEST_P(PerceptualMethod, ThresholdCurveAndSmallestPassingThresholdAgreeWithRunsAtEachThreshold)
{
    auto [first, second] = renderings(withAlpha());
    for (const bool countAntialiased : {false, true}) {
        SCOPED_TRACE(countAntialiased ? "counting anti-aliased" : "leaving anti-aliased out");
        const Counts counts = compare(first, second, Settings{metric(), 100, countAntialiased}).counts;
        const std::vector<int64_t> curve = counts.thresholdCurve();
        ASSERT_EQ(curve.size(), 101u);
        EXPECT_GT(curve[0], curve[10]);
        for (int32_t j = 0; j <= 100; ++j) {
            SCOPED_TRACE(j);
            EXPECT_EQ(curve[size_t(j)], compare(first, second, Settings{metric(), j * 10, countAntialiased}).counts.unmatched);
        }
        const auto smallest = counts.smallestPassingStep();
        ASSERT_TRUE(smallest.has_value());
        ASSERT_GT(*smallest, 0);
        EXPECT_EQ(compare(first, second, Settings{metric(), *smallest, countAntialiased}).counts.unmatched, 0);
        EXPECT_GT(compare(first, second, Settings{metric(), *smallest - 1, countAntialiased}).counts.unmatched, 0);
    }
}

TEST_P(PerceptualMethod, SharedAreaOfPicturesOfOtherSizesIsComparedAsAPictureOfItsOwn)
{
    auto [first, second] = renderings(withAlpha());
    // The second picture cut to 30 x 20, and the first with its area beyond
    // that changed: the detector must not look past the shared area.
    Picture cut{30, 20, second.bytesPerPixel, {}};
    for (int32_t y = 0; y < cut.height; ++y)
        cut.bytes.insert(cut.bytes.end(), second.pixel(0, y), second.pixel(cut.width, y));
    for (int32_t y = 0; y < first.height; ++y)
        for (int32_t x = 0; x < first.width; ++x)
            if (x >= cut.width || y >= cut.height)
                std::fill_n(first.pixel(x, y), 3, static_cast<uint8_t>(y % 2 == 0 ? 0 : 255));
    Picture firstCut{30, 20, first.bytesPerPixel, {}};
    for (int32_t y = 0; y < firstCut.height; ++y)
        firstCut.bytes.insert(firstCut.bytes.end(), first.pixel(0, y), first.pixel(firstCut.width, y));
    for (const bool countAntialiased : {false, true}) {
        const Settings settings{metric(), 100, countAntialiased};
        const Counts whole = compare(firstCut, cut, settings).counts;
        const Counts shared = compare(first, cut, settings).counts;
        EXPECT_EQ(shared.unmatched, whole.unmatched);
        EXPECT_EQ(shared.antialiased, whole.antialiased);
        EXPECT_EQ(shared.passingAt, whole.passingAt);
    }
}

INSTANTIATE_TEST_SUITE_P(MetricsAndLayouts, PerceptualMethod,
                         testing::Combine(testing::Values(Metric::Oklab, Metric::Yiq), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<Metric, bool>>& info) {
                             return std::string(std::get<0>(info.param) == Metric::Oklab ? "Oklab" : "Yiq") +
                                    (std::get<1>(info.param) ? "WithAlpha" : "Opaque");
                         });

TEST(PerceptualSmallestPassingThreshold, NoneWhenBlackAgainstWhiteExceedsEvenOneInOklab)
{
    GridPicture black({"K"}, false);
    GridPicture white({"W"}, false);
    EXPECT_FALSE(perceptual::ComparePictures(black.desc(), white.desc(), Settings{Metric::Oklab, 100, false})
                     .smallestPassingStep()
                     .has_value());
    // YIQ's black against white is 0.966 of its largest difference.
    EXPECT_EQ(perceptual::ComparePictures(black.desc(), white.desc(), Settings{Metric::Yiq, 100, false})
                  .smallestPassingStep(),
              966);
    EXPECT_EQ(perceptual::ComparePictures(black.desc(), black.desc(), Settings{Metric::Yiq, 100, false})
                  .smallestPassingStep(),
              0);
}

// Past two billion pixels the parity the peers take wraps to a negative
// number, and the background level to 48 - 159.
TEST(PerceptualBackground, ParityWrapsAsAJavaScriptEngineWrapsIt)
{
    EXPECT_EQ(perceptual::JsParity(3.7), 1);
    EXPECT_EQ(perceptual::JsParity(2147483647.9), 1);  // 2^31 - 1
    EXPECT_EQ(perceptual::JsParity(2147483648.5), 0);  // -2^31
    EXPECT_EQ(perceptual::JsParity(2147483649.0), -1); // -2^31 + 1
    EXPECT_EQ(perceptual::JsParity(4294967297.0), 1);  // 2^32 + 1 wraps to 1
    EXPECT_EQ(perceptual::BackgroundLevel(-1), -111);
    // Pixel 0 lies over dark grey in both patterns.
    const perceptual::Background yiq = perceptual::YiqBackground(0);
    const perceptual::Background oklab = perceptual::OklabBackground(0);
    EXPECT_EQ(yiq.r + yiq.g + yiq.b, 3 * 48);
    EXPECT_EQ(oklab.r + oklab.g + oklab.b, 3 * 48);
}

} // namespace
