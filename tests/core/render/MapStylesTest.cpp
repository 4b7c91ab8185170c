// The map's three states and the colours of ignored pixels, on rows long
// enough for the vector loops and their tails.

#include <gtest/gtest.h>

#include <vector>

#include "render/MapStyles.h"

namespace {

// One pixel's input and result. The byte arrays hold blue, green, red in that order, as the rows
// do.
struct StateCase {
    const char* name;
    uint8_t map[3];
    uint8_t first[3];
    uint8_t second[3];
    BgrColour expected;
};

// The map is judged before the images: image bytes matter only when all three map bytes are 1. The
// last case hides its stray 2 in the third byte, so a test of the first byte alone, or of
// non-zero, would wrongly call the pixel equal.
const StateCase kStates[] = {
    {"matched and equal", {1, 1, 1}, {10, 20, 30}, {10, 20, 30}, kEqualColour},
    {"matched, blue differs", {1, 1, 1}, {10, 20, 30}, {11, 20, 30}, kToleratedColour},
    {"matched, green differs", {1, 1, 1}, {10, 20, 30}, {10, 25, 30}, kToleratedColour},
    {"matched, red differs", {1, 1, 1}, {10, 20, 30}, {10, 20, 0}, kToleratedColour},
    {"unmatched", {0, 0, 0}, {10, 20, 30}, {90, 20, 30}, kUnmatchedColour},
    {"unmatched though equal", {0, 0, 0}, {5, 5, 5}, {5, 5, 5}, kUnmatchedColour},
    {"a map byte that is not 1", {1, 1, 2}, {5, 5, 5}, {5, 5, 5}, kUnmatchedColour},
};

std::vector<uint8_t> bytesOf(BgrColour colour)
{
    return {colour.blue, colour.green, colour.red};
}

TEST(MapStylesTest, ThreeStatesOfEachPixel)
{
    // Each case fills a whole row of 37 pixels, and stands alone at pixel 20
    // of a row of equal pixels.
    constexpr int32_t kWidth = 37;
    for (const StateCase& c : kStates) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> map, first, second;
        // 37 pixels make 111 bytes, an odd length that leaves a tail after vector steps of any
        // even size.
        for (int32_t x = 0; x < kWidth; ++x) {
            map.insert(map.end(), c.map, c.map + 3);
            first.insert(first.end(), c.first, c.first + 3);
            second.insert(second.end(), c.second, c.second + 3);
        }
        std::vector<uint8_t> out(3 * kWidth);
        RenderThreeStateRowBgr(map.data(), first.data(), second.data(), kWidth, out.data());
        for (int32_t x = 0; x < kWidth; ++x)
            EXPECT_EQ(std::vector<uint8_t>(out.begin() + 3 * x, out.begin() + 3 * x + 3), bytesOf(c.expected)) << x;

        // Map bytes of 1 over identical images make every pixel equal, until the case is written
        // at byte 60, which is pixel 20 times 3.
        std::vector<uint8_t> equalMap(3 * kWidth, 1), equalImage(3 * kWidth, 7);
        std::vector<uint8_t> otherImage = equalImage;
        std::copy(c.map, c.map + 3, equalMap.begin() + 60);
        std::copy(c.first, c.first + 3, equalImage.begin() + 60);
        std::copy(c.second, c.second + 3, otherImage.begin() + 60);
        // The buffer still holds the case's colour in every pixel, so one skipped here fails below
        // unless that colour is kEqualColour.
        RenderThreeStateRowBgr(equalMap.data(), equalImage.data(), otherImage.data(), kWidth, out.data());
        for (int32_t x = 0; x < kWidth; ++x)
            EXPECT_EQ(std::vector<uint8_t>(out.begin() + 3 * x, out.begin() + 3 * x + 3),
                      bytesOf(x == 20 ? c.expected : kEqualColour))
                << x;
    }
}

TEST(MapStylesTest, IgnoredPixelsTakeTheirOwnColourOrTheFirstImage)
{
    constexpr int32_t kWidth = 21;
    std::vector<uint8_t> ignored(kWidth, 0);
    // Both ends of the row and both sides of the boundary at 8 are marked. The 255 at pixel 8
    // checks that any non-zero byte means ignored, not just 1.
    for (int32_t x : {0, 7, 8, 15, 20})
        ignored[static_cast<std::size_t>(x)] = x == 8 ? 255 : 1;
    std::vector<uint8_t> first(3 * kWidth);
    // The 63 bytes run from 0 to 62 without repeats, so a pixel copied from the wrong place shows:
    // pixel 7 must be 21, 22, 23.
    for (std::size_t i = 0; i < first.size(); ++i)
        first[i] = static_cast<uint8_t>(i);

    // Both fills lie outside 0 to 62, so an untouched pixel cannot pass for one of the first
    // image.
    std::vector<uint8_t> map(3 * kWidth, 200), masked(3 * kWidth, 128);
    PaintIgnoredBgr(ignored.data(), kWidth, kIgnoredColour, map.data());
    UnmaskIgnoredBgr(ignored.data(), first.data(), kWidth, masked.data());
    for (int32_t x = 0; x < kWidth; ++x) {
        SCOPED_TRACE(x);
        const auto pixel = [&](const std::vector<uint8_t>& row) {
            return std::vector<uint8_t>(row.begin() + 3 * x, row.begin() + 3 * x + 3);
        };
        // True where the pixel is ignored; elsewhere both rows must keep their fill.
        const bool left = ignored[static_cast<std::size_t>(x)] != 0;
        EXPECT_EQ(pixel(map), left ? bytesOf(kIgnoredColour) : std::vector<uint8_t>(3, 200));
        EXPECT_EQ(pixel(masked), left ? pixel(first) : std::vector<uint8_t>(3, 128));
    }
}

} // namespace
