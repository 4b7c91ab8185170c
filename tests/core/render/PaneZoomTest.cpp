// Zooms between powers of two (全体表示), the zoom that fits a picture to its
// pane, and the zoom a step to a small region takes.

#include <gtest/gtest.h>

#include <cstdint>

#include "render/PaneZoom.h"

namespace {

// Device pixel d of a factor num / den shows image pixel floor(d * den / num):
// the definition, written with plain integers for small values.
int64_t imageAtByDefinition(int64_t device, int64_t num, int64_t den)
{
    return device * den / num;
}

} // namespace

TEST(PaneZoom, RatioIsAPowerOfTwoOnlyWhenItIsOne)
{
    struct Case {
        int64_t device, image;
        int log2;
        bool power;
    };
    const Case cases[] = {
        {1, 1, 0, true},    {6, 3, 1, true},     {3, 12, -2, true},  {600, 8000, -4, false},
        {1000, 8000, -3, true}, {386, 1000, -2, false}, {250, 700, -2, false}, {193, 10, 4, false},
        {3, 2, 0, false},   {2, 3, -1, false},   {63, 1, 5, false},  {1, 63, -6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.device << " / " << c.image);
        const PaneZoom zoom = PaneZoom::Ratio(c.device, c.image);
        EXPECT_EQ(zoom.log2, c.log2);
        EXPECT_EQ(zoom.isPowerOfTwo(), c.power);
        EXPECT_DOUBLE_EQ(zoom.factor(), double(c.device) / double(c.image));
        EXPECT_EQ(zoom == PaneZoom{c.log2}, c.power);
    }
}

TEST(PaneZoom, BetweenPowersEveryDevicePixelShowsTheImagePixelItStartsIn)
{
    for (const auto& [num, den] : {std::pair{3, 8}, {600, 8000}, {5, 3}, {193, 10}, {7, 9}}) {
        SCOPED_TRACE(::testing::Message() << num << " / " << den);
        const PaneZoom zoom = PaneZoom::Ratio(num, den);
        const int64_t length = 57;
        // The picture's device length holds exactly the device pixels that
        // show one of its image pixels.
        const int64_t devices = zoom.deviceLength(length);
        EXPECT_LT(imageAtByDefinition(devices - 1, num, den), length);
        EXPECT_GE(imageAtByDefinition(devices, num, den), length);
        for (int64_t d = 0; d < devices; ++d)
            EXPECT_EQ(zoom.imageAt(d), imageAtByDefinition(d, num, den)) << "device " << d;
        // deviceAt: the first device pixel showing the image pixel, or below
        // 1 the one whose pixels include it.
        for (int64_t x = 0; x < length; ++x) {
            const int64_t d = zoom.deviceAt(x);
            if (num > den) {
                EXPECT_EQ(zoom.imageAt(d), x);
                EXPECT_TRUE(d == 0 || zoom.imageAt(d - 1) < x);
            } else {
                EXPECT_LE(zoom.imageAt(d), x);
                EXPECT_GT(zoom.imageAt(d + 1), x);
            }
        }
    }
    // A span's positions carried from pixel to pixel are the same.
    for (const auto& [num, den] : {std::pair{600, 8000}, {193, 10}, {7, 9}, {2147483647, 2147483646}})
        for (int64_t first : {int64_t{0}, int64_t{13}, int64_t{100003}}) {
            const PaneZoom zoom = PaneZoom::Ratio(num, den);
            int32_t positions[301];
            ImagePositions(zoom, first, 300, positions);
            for (int i = 0; i <= 300; ++i)
                ASSERT_EQ(positions[i], zoom.imageAt(first + i)) << num << "/" << den << " from " << first << " at " << i;
        }
    // Sizes as large as a scroll bar allows do not overflow on the way.
    const PaneZoom huge = PaneZoom::Ratio(2147483647, 2147483646);
    EXPECT_EQ(huge.deviceLength(2147483646), 2147483647);
    EXPECT_EQ(huge.imageAt(2147483646), 2147483645);
}

TEST(PaneZoom, FittingZoomFillsTheRoomInTheTighterDirection)
{
    struct Case {
        const char* name;
        int64_t width, height, roomWidth, roomHeight;
        double factor;
    };
    const Case cases[] = {
        {"64 megapixels in a square pane", 8000, 8000, 600, 560, 560.0 / 8000},
        {"wide", 1000, 300, 386, 250, 386.0 / 1000},
        {"tall", 300, 1000, 386, 250, 250.0 / 1000},
        {"a power of two exactly", 8000, 8000, 1000, 1600, 1.0 / 8},
        {"small: up to 32 and no further", 5, 3, 386, 250, 32},
        {"small: between powers", 20, 10, 386, 250, 386.0 / 20},
        {"nothing fits: 1/64", 1, 715000000, 386, 250, 1.0 / 64},
        {"between 1/64 and 1/32", 26754, 26754, 600, 600, 600.0 / 26754},
        {"no picture", 0, 0, 386, 250, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PaneZoom zoom = FittingZoom(c.width, c.height, c.roomWidth, c.roomHeight);
        EXPECT_DOUBLE_EQ(zoom.factor(), c.factor);
        if (c.factor > 1.0 / 64) {
            EXPECT_LE(zoom.deviceLength(c.width), c.roomWidth);
            EXPECT_LE(zoom.deviceLength(c.height), c.roomHeight);
        }
    }
    // A scroll bar's limit caps it as the largest zoom does.
    EXPECT_EQ(FittingZoom(5, 3, 386, 250, 2), PaneZoom{2});
}

TEST(PaneZoom, StepsZoomInOnSmallRegionsOnly)
{
    struct Case {
        const char* name;
        int64_t width, height;
        PaneZoom current;
        PaneZoom expected;
    };
    // A pane of 386 x 250 device pixels: a region fills about a quarter of it
    // at up to 193 x 125.
    const Case cases[] = {
        {"one pixel at 1:1 goes to 16", 1, 1, PaneZoom{0}, PaneZoom{4}},
        {"one pixel at 1/32 too", 1, 1, PaneZoom{-5}, PaneZoom{4}},
        {"one pixel at a fitted zoom", 1, 1, PaneZoom::Ratio(600, 8000), PaneZoom{4}},
        {"10 x 4 at 1/32", 10, 4, PaneZoom{-5}, PaneZoom{4}},
        {"12 x 8 at 1:1 stops at 8, for its height", 12, 8, PaneZoom{0}, PaneZoom{3}},
        {"15 x 15 at 1:1 stops at 8", 15, 15, PaneZoom{0}, PaneZoom{3}},
        {"16 wide is large enough", 16, 1, PaneZoom{0}, PaneZoom{0}},
        {"large enough at 2", 10, 4, PaneZoom{1}, PaneZoom{1}},
        {"150 x 120 at 1/16 to 1:1", 150, 120, PaneZoom{-4}, PaneZoom{0}},
        {"200 x 3 at 1/16 to 1/2, where its width fits", 200, 3, PaneZoom{-4}, PaneZoom{-1}},
        {"900 x 1 at 1/64, 15 device pixels wide, to 1/8", 900, 1, PaneZoom{-6}, PaneZoom{-3}},
        {"never out: one pixel at 32", 1, 1, PaneZoom{5}, PaneZoom{5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZoomForRegion(c.width, c.height, 386, 250, c.current), c.expected);
    }
}
