// The per-pixel rules of the three methods at their boundaries, the
// neighbourhood window, and the relations between the methods.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "EngineTestImage.h"
#include "doc/COrtlanDocIP.h"
#include "engine/CompareCores.h"
#include "store/ImageStore.h"

namespace {

constexpr uint8_t kWhite = 255;
constexpr uint8_t kBlack = 0;

// Runs one core on first and second into a fresh map of the given size,
// filled with a sentinel, and returns the map's flags.
enum class Method { Exact, Tolerant, Neighbourhood };

std::vector<int> compareSized(Method method, TestImage& first, TestImage& second, int32_t mapWidth,
                              int32_t mapHeight, int32_t luminance, int32_t range)
{
    TestImage map(mapWidth, mapHeight, first.bytesPerPixel, 0, 0xAB);
    int result = 0;
    switch (method) {
    case Method::Exact: result = CompareExactCore(first.desc(), second.desc(), map.desc()); break;
    case Method::Tolerant: result = CompareTolerantCore(first.desc(), second.desc(), map.desc(), luminance); break;
    case Method::Neighbourhood:
        result = CompareNeighbourhoodCore(first.desc(), second.desc(), map.desc(), luminance, range);
        break;
    }
    EXPECT_EQ(result, -1);
    return MapFlags(map);
}

std::vector<int> compare(Method method, TestImage& first, TestImage& second, int32_t luminance = 10,
                         int32_t range = 1)
{
    return compareSized(method, first, second, first.width, first.height, luminance, range);
}

TEST(ExactRuleTest, OnlyThePixelWithADifferentByteFails)
{
    TestImage first(3, 2, 3, 0, 7);
    TestImage second(3, 2, 3, 0, 7);
    EXPECT_EQ(compare(Method::Exact, first, second), std::vector<int>(6, 1));
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        TestImage changed = second;
        changed.pixel(1, 1)[k] = 8;
        EXPECT_EQ(compare(Method::Exact, first, changed), (std::vector<int>{1, 1, 1, 1, 0, 1}));
    }
}

TEST(ExactRuleTest, OneByOneMap)
{
    TestImage first(1, 1, 3, 0, 1);
    TestImage second(1, 1, 3, 0, 2);
    EXPECT_EQ(compare(Method::Exact, first, second), std::vector<int>{0});
}

TEST(ExactRuleTest, OnlyTheCommonTopLeftAreaIsCompared)
{
    // First 10 x 8, second 9 x 10, map 9 x 8: what lies outside the map in
    // either image has no influence.
    TestImage first(10, 8, 3, 0, 50);
    TestImage second(9, 10, 3, 0, 50);
    for (int y = 0; y < 8; ++y)
        first.set(9, y, 99);
    for (int x = 0; x < 9; ++x)
        second.set(x, 9, 99);
    EXPECT_EQ(compareSized(Method::Exact, first, second, 9, 8, 10, 1), std::vector<int>(72, 1));
}

struct ToleranceCase {
    uint8_t a;
    uint8_t b;
    int32_t threshold;
    int expected;
};

TEST(TolerantRuleTest, ChannelDifferenceAgainstTheThresholdInEitherDirection)
{
    const ToleranceCase cases[] = {
        {100, 110, 10, 1}, {100, 111, 10, 0}, {110, 100, 10, 1}, {111, 100, 10, 0}, // the starting threshold
        {5, 5, 0, 1},      {5, 6, 0, 0},                                             // 0: exact
        {7, 7, -5, 1},     {7, 8, -5, 0},                                            // below 0: as 0
        {0, 255, 255, 1},  {255, 0, 300, 1},  {0, 254, 254, 1}, {0, 255, 254, 0},    // 255 and above
    };
    for (const ToleranceCase& c : cases) {
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(testing::Message() << int(c.a) << " vs " << int(c.b) << " at " << c.threshold
                                            << ", channel " << k);
            TestImage first(2, 1, 3, 0, 40);
            TestImage second(2, 1, 3, 0, 40);
            first.pixel(1, 0)[k] = c.a;
            second.pixel(1, 0)[k] = c.b;
            EXPECT_EQ(compare(Method::Tolerant, first, second, c.threshold), (std::vector<int>{1, c.expected}));
            // Range 0: the neighbourhood method is the tolerant one.
            EXPECT_EQ(compare(Method::Neighbourhood, first, second, c.threshold, 0),
                      (std::vector<int>{1, c.expected}));
        }
    }
}

TEST(TolerantRuleTest, OperationsReadTheStoreThresholdsWhenCalledAndNeverChangeThem)
{
    ResetImageStoreForTest();
    TestImage first(2, 1, 3, 0, 100);
    TestImage second(2, 1, 3, 0, 100);
    second.pixel(0, 0)[2] = 111; // red differs by 11
    // First pixel's window also holds pixel 1 (equal to 100): give pixel 1 of
    // the first image another value so that only the threshold decides.
    first.set(1, 0, 200);
    second.set(1, 0, 200);

    const struct {
        int32_t luminance;
        int32_t range;
        int expected;
    } settings[] = {{10, 1, 0}, {11, 1, 1}, {-5, 1, 0}, {300, 8, 1}, {11, -1, 1}};
    for (const auto& s : settings) {
        SCOPED_TRACE(testing::Message() << s.luminance << ", " << s.range);
        ImageStore.luminanceThreshold = s.luminance;
        ImageStore.rangeThreshold = s.range;
        for (int neighbourhood = 0; neighbourhood < 2; ++neighbourhood) {
            TestImage map(2, 1, 3, 0, 0xAB);
            COrtlanDocIP engine;
            const int result = neighbourhood ? engine.CompareNeighbourhood(first.desc(), second.desc(), map.desc())
                                             : engine.CompareTolerant(first.desc(), second.desc(), map.desc());
            EXPECT_EQ(result, 1);
            EXPECT_EQ(MapFlags(map), (std::vector<int>{s.expected, 1}));
        }
        EXPECT_EQ(ImageStore.luminanceThreshold, s.luminance);
        EXPECT_EQ(ImageStore.rangeThreshold, s.range);
    }
    ResetImageStoreForTest();
}

// A searched image of 4 x 3 whose pixels are all far from the centre value
// except one; the map pixel matches exactly when that one lies in its window.
TEST(NeighbourhoodWindowTest, WindowIsClippedAtCornersAndEdges)
{
    const uint8_t centre[3] = {120, 120, 120};
    for (int32_t radius : {0, 1, 5, -3}) {
        const int32_t r = radius < 0 ? 0 : (radius > 1 ? 1 : radius);
        for (int32_t cy = 0; cy < 3; ++cy)
            for (int32_t cx = 0; cx < 4; ++cx) {
                TestImage searched(4, 3, 3, 0, kBlack);
                searched.set(cx, cy, 125);
                for (int32_t y = -1; y <= 3; ++y)
                    for (int32_t x = -1; x <= 4; ++x) {
                        SCOPED_TRACE(testing::Message() << "radius " << radius << " candidate (" << cx << ", " << cy
                                                        << ") pixel (" << x << ", " << y << ")");
                        const int expected = std::abs(cx - x) <= r && std::abs(cy - y) <= r;
                        EXPECT_EQ(MatchInNeighbourhood(searched.desc(), x, y, radius, centre, 10), expected);
                    }
            }
    }
}

TEST(NeighbourhoodWindowTest, NothingOutsideTheSearchedImageIsConsidered)
{
    // Row fill bytes and the rows after the last one hold the centre's value.
    TestImage searched(3, 2, 3, 3, kBlack);
    searched.bytes.resize(searched.bytes.size() + 2 * searched.rowBytes, 77);
    for (int32_t y = 0; y < 2; ++y)
        std::memset(searched.pixel(3, y), 77, 3);
    const uint8_t centre[3] = {77, 77, 77};
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(MatchInNeighbourhood(searched.desc(), x, y, 1, centre, 0), 0);
}

TEST(NeighbourhoodWindowTest, NoSearchWithoutAnImage)
{
    TestImage searched(2, 2, 3, 0, 9);
    const uint8_t centre[3] = {9, 9, 9};
    EXPECT_EQ(MatchInNeighbourhood(searched.desc(), 0, 0, 1, centre, 0), 1);
    for (const ImageDesc& broken : BrokenDescs(searched.desc()))
        EXPECT_EQ(MatchInNeighbourhood(broken, 0, 0, 1, centre, 0), 0);
    EXPECT_EQ(MatchInNeighbourhood(searched.desc(), 0, 0, 1, nullptr, 0), 0);
}

TEST(NeighbourhoodRuleTest, WindowReachesTheFirstImageBeyondTheMap)
{
    // First 5 x 5, second 4 x 4, map 4 x 4: the window of map pixel (3, 3)
    // covers columns 2 to 4 and rows 2 to 4 of the first image, beyond the map.
    // Only the second image's (3, 3) is white, and only one first-image pixel.
    for (const auto& [cx, cy] : {std::pair{4, 4}, std::pair{4, 2}, std::pair{2, 4}, std::pair{1, 1}}) {
        SCOPED_TRACE(testing::Message() << cx << ", " << cy);
        TestImage first(5, 5, 3, 0, kBlack);
        TestImage second(4, 4, 3, 0, kBlack);
        second.set(3, 3, kWhite);
        first.set(cx, cy, kWhite);
        std::vector<int> expected(16, 1); // black centres always find black
        expected[15] = cx >= 2 && cy >= 2;
        EXPECT_EQ(compareSized(Method::Neighbourhood, first, second, 4, 4, 10, 1), expected);
    }
}

TEST(NeighbourhoodRuleTest, NothingOutsideTheFirstImageIsConsidered)
{
    // The first image is black; its row fill bytes and the rows after its
    // last one hold the second image's grey. Narrow rows have few failures
    // and wide ones many, which the core decides in different ways.
    for (int32_t width : {3, 40, 300}) {
        SCOPED_TRACE(width);
        TestImage first(width, 2, 3, 3, kBlack);
        first.bytes.resize(first.bytes.size() + 2 * first.rowBytes, 77);
        for (int32_t y = 0; y < 2; ++y)
            std::memset(first.pixel(width, y), 77, 3);
        TestImage grey(width, 2, 3, 0, 77);
        EXPECT_EQ(compare(Method::Neighbourhood, first, grey, 0, 1), std::vector<int>(2 * width, 0));
    }
}

TEST(NeighbourhoodRuleTest, SecondImageSuppliesTheCentreAndTheFirstIsSearched)
{
    // A one-pixel black vertical line on white.
    TestImage line(5, 4, 3, 0, kWhite);
    for (int y = 0; y < 4; ++y)
        line.set(2, y, kBlack);
    TestImage white(5, 4, 3, 0, kWhite);

    EXPECT_EQ(compare(Method::Neighbourhood, line, white), std::vector<int>(20, 1));

    std::vector<int> lineFails(20, 1);
    for (int y = 0; y < 4; ++y)
        lineFails[y * 5 + 2] = 0;
    EXPECT_EQ(compare(Method::Neighbourhood, white, line), lineFails);
}

TEST(NeighbourhoodRuleTest, OneBlackPixelInTheSecondImageFailsAlone)
{
    TestImage white(4, 3, 3, 0, kWhite);
    TestImage dotted(4, 3, 3, 0, kWhite);
    dotted.set(3, 2, kBlack);
    std::vector<int> expected(12, 1);
    expected[11] = 0;
    EXPECT_EQ(compare(Method::Neighbourhood, white, dotted), expected);
}

TEST(NeighbourhoodRuleTest, RangeIsClampedToOne)
{
    // The second image is the first shifted right by one and by two pixels:
    // range 1 (and anything above) accepts the first shift only.
    TestImage first(6, 1, 3, 0, 0);
    for (int x = 0; x < 6; ++x)
        first.set(x, 0, static_cast<uint8_t>(40 * x));
    TestImage shiftedOne(6, 1, 3, 0, 0);
    TestImage shiftedTwo(6, 1, 3, 0, 0);
    for (int x = 0; x < 6; ++x) {
        shiftedOne.set(x, 0, static_cast<uint8_t>(40 * std::max(0, x - 1)));
        shiftedTwo.set(x, 0, static_cast<uint8_t>(40 * std::max(0, x - 2)));
    }
    for (int32_t range : {1, 2, 5, 8, 1000}) {
        SCOPED_TRACE(range);
        EXPECT_EQ(compare(Method::Neighbourhood, first, shiftedOne, 0, range), std::vector<int>(6, 1));
        EXPECT_EQ(compare(Method::Neighbourhood, first, shiftedTwo, 0, range), (std::vector<int>{1, 1, 0, 0, 0, 0}));
    }
    for (int32_t range : {0, -1}) {
        SCOPED_TRACE(range);
        EXPECT_EQ(compare(Method::Neighbourhood, first, shiftedOne, 0, range), compare(Method::Tolerant, first, shiftedOne, 0));
    }
}

TEST(CompareRulesTest, EveryComparisonRewritesTheWholeMapAndNoRowFill)
{
    TestImage first(20, 3, 3, 0, 30);
    TestImage second(20, 3, 3, 0, 34);
    second.set(7, 1, 30);
    TestImage map(20, 3, 3, 6, 0xAB);
    const uint8_t fill = 0xCD;
    for (int32_t y = 0; y < 3; ++y)
        std::memset(map.pixel(20, y), fill, 6);

    ASSERT_EQ(CompareTolerantCore(first.desc(), second.desc(), map.desc(), 10), -1);
    EXPECT_EQ(MapFlags(map), std::vector<int>(60, 1));
    ASSERT_EQ(CompareExactCore(first.desc(), second.desc(), map.desc()), -1);
    std::vector<int> exact(60, 0);
    exact[27] = 1;
    EXPECT_EQ(MapFlags(map), exact);
    ASSERT_EQ(CompareNeighbourhoodCore(first.desc(), second.desc(), map.desc(), 3, 1), -1);
    // Every first-image pixel is 30: only the second's (7, 1) finds a match.
    EXPECT_EQ(MapFlags(map), exact);
    for (int32_t y = 0; y < 3; ++y)
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(map.pixel(20, y)[k], fill);
}

} // namespace
