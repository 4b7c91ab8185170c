/*
 * Checks the count of matched pixels in a comparison map, where a pixel is matched when all its
 * bytes are 1. Most maps are filled by hand to fix the rule and its limits; the last comes from
 * the exact core, so that the count is also held against the flags read from the same map.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EngineTestImage.h"
#include "engine/CompareCores.h"
#include "engine/CountMatchedPixels.h"

namespace {

TEST(CountMatchedPixelsTest, APixelCountsOnlyWhenEveryByteIsOne)
{
    TestImage map(4, 1, 3, 0, 1);
    map.pixel(1, 0)[2] = 0;  // last byte differs
    map.pixel(2, 0)[0] = 2;  // first byte differs
    map.pixel(3, 0)[1] = 255;
    EXPECT_EQ(CountMatchedPixels(map.desc()), 1);
}

TEST(CountMatchedPixelsTest, FullyMatchedMapCountsWidthTimesHeight)
{
    for (int32_t bpp : {1, 3, 4}) {
        SCOPED_TRACE(bpp);
        TestImage map(37, 5, bpp, 2, 1);
        // 185 for each pixel size: pixels are counted, not bytes.
        EXPECT_EQ(CountMatchedPixels(map.desc()), 37 * 5);
    }
}

TEST(CountMatchedPixelsTest, NoBufferOrNoPixelsCountsZeroWithoutReading)
{
    TestImage map(3, 3, 3, 0, 1);
    for (const ImageDesc& broken : BrokenDescs(map.desc()))
        EXPECT_EQ(CountMatchedPixels(broken), 0);
}

TEST(CountMatchedPixelsTest, MatchedAndUnmatchedMakeTheTotal)
{
    // 64 x 3 images differing in every seventh pixel.
    TestImage first(64, 3, 3, 0, 80);
    TestImage second(64, 3, 3, 0, 80);
    int differing = 0;
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 64; ++x)
            if ((y * 64 + x) % 7 == 0) {
                // One channel off by one, 81 against 80, is enough for the exact method to fail
                // the pixel.
                second.pixel(x, y)[1] = 81;
                ++differing;
            }
    // 0xAB is not 1, so a pixel the core left unwritten could not pass as matched.
    TestImage map(64, 3, 3, 0, 0xAB);
    ASSERT_EQ(CompareExactCore(first.desc(), second.desc(), map.desc()), -1);
    const int64_t matched = CountMatchedPixels(map.desc());
    int64_t unmatched = 0;
    for (int flag : MapFlags(map))
        unmatched += flag == 0;
    EXPECT_EQ(matched + unmatched, 64 * 3);
    EXPECT_EQ(unmatched, differing);
}

} // namespace
