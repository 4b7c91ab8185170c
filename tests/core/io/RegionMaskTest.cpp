// The mask that --ignore-region's rectangles make, read in blocks of rows as
// the comparison reads it: black exactly inside the rectangles, whatever the
// blocks, alone or over a mask file read bottom-up, whose black stays black.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "io/RegionMask.h"

namespace {

// A mask file's rows as a bottom-up BMP delivers them: the last row first in
// the block, a negative stride. '#' black, '.' white.
class BottomUpMask final : public RowSource {
public:
    explicit BottomUpMask(std::vector<std::string> rows) : m_rows(std::move(rows)) {}
    int32_t width() const override { return static_cast<int32_t>(m_rows[0].size()); }
    int32_t height() const override { return static_cast<int32_t>(m_rows.size()); }
    int32_t bytesPerPixel() const override { return 3; }
    int64_t blockBytes(int64_t count) const override { return count * width() * 3; }
    Expected<RowSpan, ReadFailure> readRows(int64_t y0, int64_t count, uint8_t* block) override
    {
        const int64_t rowBytes = int64_t{width()} * 3;
        for (int64_t i = 0; i < count; ++i) {
            uint8_t* row = block + (count - 1 - i) * rowBytes;
            for (int32_t x = 0; x < width(); ++x)
                std::memset(row + x * 3, m_rows[static_cast<std::size_t>(y0 + i)][static_cast<std::size_t>(x)] == '#' ? 0 : 255, 3);
        }
        return RowSpan{block + (count - 1) * rowBytes, -rowBytes};
    }

private:
    std::vector<std::string> m_rows;
};

// The whole mask read `rows` rows a block, as '#' and '.'.
std::vector<std::string> readInBlocks(RegionMask& mask, int64_t rows)
{
    std::vector<std::string> picture;
    std::vector<uint8_t> block(static_cast<std::size_t>(mask.blockBytes(rows)));
    for (int64_t y0 = 0; y0 < mask.height(); y0 += rows) {
        const int64_t count = std::min<int64_t>(rows, mask.height() - y0);
        const auto span = mask.readRows(y0, count, block.data());
        EXPECT_TRUE(span);
        for (int64_t i = 0; i < count; ++i) {
            std::string line;
            for (int32_t x = 0; x < mask.width(); ++x) {
                const uint8_t* p = span->row(i) + x * mask.bytesPerPixel();
                line += p[0] == 0 && p[1] == 0 && p[2] == 0 ? '#' : p[0] == 255 && p[1] == 255 && p[2] == 255 ? '.' : '?';
            }
            picture.push_back(line);
        }
    }
    return picture;
}

TEST(RegionMaskTest, RectanglesAreBlackWhateverTheBlocks)
{
    const std::vector<std::string> expected = {"......", "......", ".##...", ".##..#", ".##...", "......", "#....."};
    for (const int64_t rows : {1, 2, 3, 7}) {
        SCOPED_TRACE(rows);
        RegionMask mask(nullptr, 6, 7, {{1, 2, 2, 3}, {5, 3, 1, 1}, {0, 6, 1, 1}, {1, 3, 1, 1}});
        EXPECT_EQ(mask.width(), 6);
        EXPECT_EQ(mask.height(), 7);
        EXPECT_EQ(readInBlocks(mask, rows), expected);
    }
}

TEST(RegionMaskTest, OverAMaskFileItsBlackStaysAndItsSizeIsTheMasks)
{
    BottomUpMask file({"#......", ".......", "......#", "......."});
    for (const int64_t rows : {1, 3, 4}) {
        SCOPED_TRACE(rows);
        RegionMask mask(&file, 5, 3, {{2, 1, 2, 2}});
        EXPECT_EQ(mask.width(), 7);
        EXPECT_EQ(mask.height(), 4);
        EXPECT_EQ(readInBlocks(mask, rows), (std::vector<std::string>{"#......", "..##...", "..##..#", "......."}));
    }
}

} // namespace
