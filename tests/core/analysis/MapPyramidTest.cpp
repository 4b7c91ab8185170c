// The map's pyramid against the map it folds: every bit of every level set
// exactly when its block holds an unmatched pixel, and the regions found from
// it the regions found from the map.

#include <gtest/gtest.h>

#include <random>
#include <stop_token>

#include "../engine/EngineTestImage.h"
#include "analysis/MapPyramid.h"

namespace {

// A map of width x height with bytesPerPixel bytes a pixel and fill after
// each row: a pixel is unmatched with the given chance, as the engine writes
// it (every byte 0) or with one byte other than 1.
TestImage randomMap(int32_t width, int32_t height, int32_t bytesPerPixel, double unmatched, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::bernoulli_distribution differs(unmatched);
    TestImage map(width, height, bytesPerPixel, 3, 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            map.set(x, y, 1);
            if (!differs(rng))
                continue;
            if (rng() % 2 == 0)
                map.set(x, y, 0);
            else
                map.pixel(x, y)[rng() % static_cast<uint32_t>(bytesPerPixel)] = static_cast<uint8_t>(2 + rng() % 200);
        }
    return map;
}

bool unmatchedAt(TestImage& map, int32_t x, int32_t y)
{
    for (int32_t k = 0; k < map.bytesPerPixel; ++k)
        if (map.pixel(x, y)[k] != 1)
            return true;
    return false;
}

// Whether some pixel of the 2^level block (bx, by) is unmatched.
bool blockUnmatched(TestImage& map, int level, int32_t bx, int32_t by)
{
    const int32_t side = 1 << level;
    for (int32_t y = by * side; y < std::min(map.height, (by + 1) * side); ++y)
        for (int32_t x = bx * side; x < std::min(map.width, (bx + 1) * side); ++x)
            if (unmatchedAt(map, x, y))
                return true;
    return false;
}

struct MapCase {
    int32_t width, height, bytesPerPixel;
    double unmatched;
};

const MapCase kMaps[] = {
    {1, 1, 3, 1.0},       // one unmatched pixel
    {130, 67, 3, 0.002},  // a few lone pixels, widths across words at every level
    {200, 129, 3, 0.05},
    {64, 64, 3, 0.0},     // nothing differs
    {77, 300, 1, 0.01},   // other pixel sizes
    {91, 45, 4, 0.3},
    {1000, 3, 3, 0.001},  // a level's rows run out before its columns
};

} // namespace

TEST(MapPyramid, EveryBitSaysWhetherItsBlockHoldsAnUnmatchedPixel)
{
    uint32_t seed = 1;
    for (const MapCase& c : kMaps) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " bpp " << c.bytesPerPixel);
        TestImage map = randomMap(c.width, c.height, c.bytesPerPixel, c.unmatched, seed++);
        const MapPyramid pyramid(map.desc());
        ASSERT_FALSE(pyramid.empty());
        for (int level = 0; level < MapPyramid::kLevels; ++level) {
            const int32_t side = 1 << level;
            ASSERT_EQ(pyramid.width(level), (c.width + side - 1) / side);
            ASSERT_EQ(pyramid.height(level), (c.height + side - 1) / side);
            int wrong = 0;
            for (int32_t by = 0; by < pyramid.height(level); ++by) {
                for (int32_t bx = 0; bx < pyramid.width(level); ++bx)
                    if (pyramid.at(level, bx, by) != blockUnmatched(map, level, bx, by) && ++wrong <= 3)
                        ADD_FAILURE() << "level " << level << " bit " << bx << "," << by;
                // The bits past the width stay clear.
                const std::size_t words = pyramid.wordsPerRow(level);
                const int32_t spare = static_cast<int32_t>(words * 64) - pyramid.width(level);
                if (spare > 0) {
                    EXPECT_EQ(pyramid.row(level, by)[words - 1] >> (64 - spare), 0u) << "level " << level;
                }
            }
            EXPECT_EQ(wrong, 0) << "level " << level;
        }
    }
}

TEST(MapPyramid, RegionsFromLevelZeroAreTheMapsRegions)
{
    uint32_t seed = 11;
    for (const MapCase& c : kMaps) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        TestImage map = randomMap(c.width, c.height, c.bytesPerPixel, c.unmatched, seed++);
        EXPECT_EQ(FindRegions(MapPyramid(map.desc())), FindRegions(map.desc()));
    }
}

TEST(MapPyramid, AMapWithoutPixelsHasNoLevelsAndNoRegions)
{
    TestImage map(4, 4);
    ImageDesc desc = map.desc();
    desc.pixels = nullptr;
    const MapPyramid none(desc);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(FindRegions(none).empty());
}

TEST(MapPyramid, ARegionSearchStopsWhenAsked)
{
    TestImage map = randomMap(300, 2000, 3, 0.05, 5);
    const MapPyramid pyramid(map.desc());
    std::stop_source stop;
    stop.request_stop();
    EXPECT_TRUE(FindRegions(pyramid, stop.get_token()).empty());
    EXPECT_FALSE(FindRegions(pyramid).empty());
}
