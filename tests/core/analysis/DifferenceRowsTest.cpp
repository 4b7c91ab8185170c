// The tolerance curve against the engine itself: entry T must be the number
// of pixels the tolerant (or neighbourhood) comparison at threshold T leaves
// unmatched, on random pairs of many shapes.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "../engine/EngineTestImage.h"
#include "analysis/DifferenceRows.h"
#include "engine/CompareCores.h"
#include "engine/CountMatchedPixels.h"

namespace {

struct RandomPair {
    TestImage first;
    TestImage second;
    int32_t mapWidth;
    int32_t mapHeight;
};

// The second image is the first with pixels changed by varied amounts, and
// some rows moved by a pixel so that the neighbourhood matters; either image
// may be larger than the map.
RandomPair randomPair(int32_t width, int32_t height, int32_t bpp, std::mt19937& rng)
{
    std::uniform_int_distribution<int> pick(0, 99);
    RandomPair pair{TestImage(width + pick(rng) % 3, height + pick(rng) % 3, bpp, pick(rng) % 5),
                    TestImage(width + pick(rng) % 3, height + pick(rng) % 3, bpp, pick(rng) % 5), width, height};
    for (uint8_t& b : pair.first.bytes)
        b = static_cast<uint8_t>(pick(rng) < 50 ? 100 + pick(rng) % 20 : pick(rng) * 2);
    const int changed = std::vector<int>{2, 15, 60, 100}[static_cast<std::size_t>(pick(rng) % 4)];
    for (int32_t y = 0; y < pair.second.height; ++y) {
        const bool moved = pick(rng) < 20;
        for (int32_t x = 0; x < pair.second.width; ++x) {
            const int32_t sx = moved && x > 0 ? x - 1 : x;
            const int32_t sy = std::min(y, pair.first.height - 1);
            for (int32_t k = 0; k < bpp; ++k) {
                int value = sx < pair.first.width ? pair.first.pixel(sx, sy)[k] : pick(rng);
                if (pick(rng) < changed)
                    value += pick(rng) < 70 ? pick(rng) % 7 - 3 : pick(rng) * 5 - 250;
                pair.second.pixel(x, y)[k] = static_cast<uint8_t>(std::clamp(value, 0, 255));
            }
        }
    }
    return pair;
}

// The curve for the pair, a row at a time; with a window when `neighbourhood`.
ToleranceCurve curveOf(RandomPair& pair, bool neighbourhood)
{
    DifferenceHistogram histogram;
    std::vector<uint8_t> differences(static_cast<std::size_t>(pair.mapWidth));
    for (int32_t y = 0; y < pair.mapHeight; ++y) {
        LargestDifferencesRow(pair.first.pixel(0, y), pair.second.pixel(0, y), pair.mapWidth,
                              pair.first.bytesPerPixel, differences.data());
        if (neighbourhood) {
            WindowRows rows;
            rows.above = y > 0 ? pair.first.pixel(0, y - 1) : nullptr;
            rows.centre = pair.first.pixel(0, y);
            rows.below = y + 1 < pair.first.height ? pair.first.pixel(0, y + 1) : nullptr;
            rows.width = pair.first.width;
            WindowDifferencesRow(rows, pair.second.pixel(0, y), pair.mapWidth, pair.first.bytesPerPixel,
                                 differences.data());
        }
        histogram.addRow(differences.data(), nullptr, pair.mapWidth);
    }
    return CurveOf(histogram);
}

int64_t unmatchedByEngine(RandomPair& pair, bool neighbourhood, int32_t luminance)
{
    TestImage map(pair.mapWidth, pair.mapHeight, pair.first.bytesPerPixel);
    const int result = neighbourhood
                           ? CompareNeighbourhoodCore(pair.first.desc(), pair.second.desc(), map.desc(), luminance, 1)
                           : CompareTolerantCore(pair.first.desc(), pair.second.desc(), map.desc(), luminance);
    EXPECT_EQ(result, -1);
    return int64_t{pair.mapWidth} * pair.mapHeight - CountMatchedPixels(map.desc());
}

TEST(DifferenceRowsTest, CurveEntriesAreTheEnginesUnmatchedCounts)
{
    std::mt19937 rng(11);
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {1, 9}, {9, 1}, {7, 5}, {40, 6}, {255, 3}, {256, 2},
                                                 {257, 3}, {600, 4}};
    for (int32_t bpp : {1, 3, 4})
        for (const auto& [width, height] : sizes)
            for (bool neighbourhood : {false, true}) {
                SCOPED_TRACE(testing::Message() << width << " x " << height << ", bpp " << bpp
                                                << (neighbourhood ? ", neighbourhood" : ", tolerant"));
                RandomPair pair = randomPair(width, height, bpp, rng);
                const ToleranceCurve curve = curveOf(pair, neighbourhood);
                for (int32_t t : {0, 1, 2, 3, 5, 10, 40, 128, 254, 255})
                    EXPECT_EQ(curve[static_cast<std::size_t>(t)], unmatchedByEngine(pair, neighbourhood, t))
                        << "threshold " << t;
                EXPECT_EQ(curve[255], 0);
            }
}

TEST(DifferenceRowsTest, WindowStopsAtTheFirstImagesEdge)
{
    // The first image is exactly as wide and high as the map, and its row
    // fill holds the second image's pixel: a window reaching past the edge
    // would find it there.
    for (int32_t bpp : {1, 3}) {
        SCOPED_TRACE(bpp);
        TestImage first(4, 2, bpp, 4, 50);
        for (int32_t y = 0; y < 2; ++y)
            std::fill(first.pixel(4, y), first.pixel(4, y) + 4, 0);
        TestImage second(4, 2, bpp, 0, 50);
        second.set(3, 0, 0);
        second.set(3, 1, 0);
        std::vector<uint8_t> differences(4);
        for (int32_t y = 0; y < 2; ++y) {
            LargestDifferencesRow(first.pixel(0, y), second.pixel(0, y), 4, bpp, differences.data());
            const WindowRows rows{y > 0 ? first.pixel(0, 0) : nullptr, first.pixel(0, y), y == 0 ? first.pixel(0, 1) : nullptr, 4};
            WindowDifferencesRow(rows, second.pixel(0, y), 4, bpp, differences.data());
            EXPECT_EQ(differences, (std::vector<uint8_t>{0, 0, 0, 50})) << "row " << y;
        }
    }
}

TEST(DifferenceRowsTest, ExactComparisonIsEntryZero)
{
    std::mt19937 rng(3);
    RandomPair pair = randomPair(300, 5, 3, rng);
    TestImage map(pair.mapWidth, pair.mapHeight);
    ASSERT_EQ(CompareExactCore(pair.first.desc(), pair.second.desc(), map.desc()), -1);
    EXPECT_EQ(curveOf(pair, false)[0], int64_t{pair.mapWidth} * pair.mapHeight - CountMatchedPixels(map.desc()));
}

TEST(DifferenceRowsTest, HistogramLeavesIgnoredPixelsOut)
{
    // 100 pixels: values 0..99 % 7, every third one ignored; and one long row
    // of the same non-zero value, which every lane counts.
    std::vector<uint8_t> values(100), ignored(100);
    int64_t expected[7] = {};
    for (int i = 0; i < 100; ++i) {
        values[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i % 7);
        ignored[static_cast<std::size_t>(i)] = i % 3 == 0 ? 9 : 0;
        expected[i % 7] += i % 3 != 0;
    }
    DifferenceHistogram histogram;
    histogram.addRow(values.data(), ignored.data(), 100);
    for (int v = 0; v < 7; ++v)
        EXPECT_EQ(histogram.count(v), expected[v]) << v;

    const std::vector<uint8_t> same(1000, 200);
    DifferenceHistogram other;
    other.addRow(same.data(), nullptr, 1000);
    histogram.add(other);
    EXPECT_EQ(histogram.count(200), 1000);
    const ToleranceCurve curve = CurveOf(histogram);
    EXPECT_EQ(curve[0], 1000 + 66 - expected[0]);

    // Long runs of equal pixels, whole chunks of them ignored or not.
    std::vector<uint8_t> zeros(1000, 0), someIgnored(1000, 0);
    std::fill(someIgnored.begin() + 64, someIgnored.begin() + 160, 1);
    someIgnored[999] = 1;
    DifferenceHistogram equal;
    equal.addRow(zeros.data(), someIgnored.data(), 1000);
    equal.addRow(zeros.data(), nullptr, 1000);
    EXPECT_EQ(equal.count(0), 2000 - 97);
    EXPECT_EQ(curve[199], 1000);
    EXPECT_EQ(curve[200], 0);
    EXPECT_EQ(SmallestPassingLuminance(curve), 200);
}

TEST(DifferenceRowsTest, SmallestPassingLuminance)
{
    ToleranceCurve curve{};
    EXPECT_EQ(SmallestPassingLuminance(curve), 0);
    curve.fill(1);
    EXPECT_EQ(SmallestPassingLuminance(curve), -1);
    curve[3] = 0;
    EXPECT_EQ(SmallestPassingLuminance(curve), 3);
}

} // namespace
