// How a picture is made small for the report's table: its proportions kept
// in the box, never enlarged; a picture far taller or wider than the box
// made at the scale of its shorter side and cut to a window around a point,
// in bounded memory however long it is.

#include <gtest/gtest.h>

#include "batch/Thumbnail.h"

namespace {

std::string describe(const ThumbnailLayout& t)
{
    return std::to_string(t.step) + ": " + std::to_string(t.width) + "x" + std::to_string(t.height) +
           (t.crop ? " crop " : " whole ") + std::to_string(t.keptWidth) + "x" + std::to_string(t.keptHeight);
}

TEST(ThumbnailTest, KeepsProportionsAndCropsOnlyVeryTallOrWidePictures)
{
    const struct {
        int32_t width, height;
        const char* layout;
    } cases[] = {
        {1920, 1080, "12: 160x90 whole 160x90"},        // a screenshot
        {64, 48, "1: 64x48 whole 64x48"},               // small: never enlarged
        {1, 1, "1: 1x1 whole 1x1"},
        {1080, 2400, "20: 54x120 whole 54x120"},        // a phone's: narrow, but whole
        {1024, 9000, "7: 147x1286 crop 147x120"},       // a whole web page
        {6000, 300, "3: 2000x100 crop 160x100"},        // a banner
        {100, 2000000, "489: 1x4090 crop 1x120"},       // longer than a strip may be
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(ThumbnailLayoutOf(c.width, c.height)), c.layout) << c.width << "x" << c.height;
}

TEST(ThumbnailTest, TheWindowCentresOnThePointWithinThePicture)
{
    const ThumbnailLayout page = ThumbnailLayoutOf(1024, 9000); // step 7, 147x1286, kept 147x120
    const auto at = [&](int64_t x, int64_t y) {
        const ThumbnailWindow w = ThumbnailWindowAround(page, x, y);
        return std::to_string(w.x) + "," + std::to_string(w.y) + " " + std::to_string(w.width) + "x" +
               std::to_string(w.height);
    };
    EXPECT_EQ(at(500, 4200), "0,540 147x120");  // row 4200 is thumbnail row 600, in the middle
    EXPECT_EQ(at(0, 0), "0,0 147x120");         // the top
    EXPECT_EQ(at(1023, 8999), "0,1166 147x120"); // the bottom, not past it
    const ThumbnailLayout whole = ThumbnailLayoutOf(1920, 1080);
    const ThumbnailWindow w = ThumbnailWindowAround(whole, 1900, 1000);
    EXPECT_EQ((std::vector<int32_t>{w.x, w.y, w.width, w.height}), (std::vector<int32_t>{0, 0, 160, 90}));

    // The window's rows cut out of a thumbnail's, each pixel of 2 bytes.
    const std::vector<uint8_t> pixels = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    EXPECT_EQ(CutWindow(pixels, 3, 2, {1, 1, 2, 2}), (std::vector<uint8_t>{8, 9, 10, 11, 14, 15, 16, 17}));
}

} // namespace
