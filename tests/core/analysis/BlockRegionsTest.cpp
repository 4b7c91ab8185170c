// Regions found block by block, each block labelled on its own by one of
// several labellers (as the pass's workers do), then joined at the blocks'
// edges in row order, against a plain flood fill of the whole map: the same
// regions, whatever the blocks, with blocks of one row, stretches of rows
// given as empty, and few regions kept (regions of one pixel are only counted
// past the first few).

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "RegionGrids.h"
#include "analysis/BlockRegions.h"
#include "analysis/RegionJoin.h"

namespace {

// The map split into blocks of the given heights, the blocks labelled by
// `labellers` labellers in turn; a block of rows without a pixel is given as
// empty rows when `emptyRows`. Returns every region, in reading order (all
// kept), or the `keep` largest (largest first) and the count.
struct Found {
    std::vector<Region> regions;
    int64_t count = 0;
};

Found findByBlocks(const Grid& grid, const std::vector<int64_t>& heights, int labellers, bool emptyRows, int keep)
{
    const std::vector<uint64_t> bits = bitsOf(grid, true);
    const std::size_t words = WordsForWidth(grid.width);
    std::vector<std::unique_ptr<BlockRegions>> blocks;
    for (int i = 0; i < labellers; ++i)
        blocks.push_back(std::make_unique<BlockRegions>(grid.width, keep));
    RegionJoin join(grid.width, keep);
    int64_t y0 = 0;
    for (std::size_t b = 0; y0 < grid.height; ++b) {
        const int64_t count = std::min<int64_t>(heights[b % heights.size()], grid.height - y0);
        const uint64_t* rows = bits.data() + static_cast<std::size_t>(y0) * words;
        const bool empty = std::all_of(rows, rows + static_cast<std::size_t>(count) * words, [](uint64_t w) { return w == 0; });
        if (emptyRows && empty) {
            join.addEmptyRows(count);
        } else {
            BlockRegions& labeller = *blocks[b % blocks.size()];
            labeller.label(y0, count, rows);
            join.add(labeller.edges());
        }
        y0 += count;
    }
    join.finish();
    LargestRegions all(keep);
    for (const auto& labeller : blocks)
        all.add(labeller->complete());
    all.add(join.regions());
    Found found{all.largest(), all.count()};
    if (keep > grid.width * grid.height)
        std::sort(found.regions.begin(), found.regions.end(), readingOrder);
    return found;
}

// The `keep` largest of `regions`, as LargestRegions orders them.
std::vector<Region> largestOf(std::vector<Region> regions, int keep)
{
    std::stable_sort(regions.begin(), regions.end(), [](const Region& a, const Region& b) {
        return std::tie(b.pixels, a.y, a.x, a.width, a.height) < std::tie(a.pixels, b.y, b.x, b.width, b.height);
    });
    regions.resize(std::min<std::size_t>(regions.size(), static_cast<std::size_t>(keep)));
    return regions;
}

void expectSameRegions(const Grid& grid, const std::vector<std::vector<int64_t>>& splits)
{
    const std::vector<Region> expected = floodFill(grid);
    for (const std::vector<int64_t>& heights : splits)
        for (const int labellers : {1, 2, 3})
            for (const bool emptyRows : {false, true}) {
                SCOPED_TRACE(testing::Message() << "blocks of " << testing::PrintToString(heights) << ", "
                                                << labellers << " labellers" << (emptyRows ? ", empty rows" : ""));
                const Found all = findByBlocks(grid, heights, labellers, emptyRows, grid.width * grid.height + 1);
                EXPECT_EQ(all.regions, expected);
                EXPECT_EQ(all.count, static_cast<int64_t>(expected.size()));
                const Found few = findByBlocks(grid, heights, labellers, emptyRows, 2);
                EXPECT_EQ(few.regions, largestOf(expected, 2));
                EXPECT_EQ(few.count, static_cast<int64_t>(expected.size()));
            }
}

TEST(BlockRegionsTest, ShapesAcrossBlockEdges)
{
    const struct {
        const char* name;
        Picture picture;
    } cases[] = {
        {"a column through every block", {".#..", ".#..", ".#..", ".#..", ".#..", ".#.."}},
        {"U joined on its last row", {"#...#", "#...#", "#...#", "#...#", "#####"}},
        {"upside-down U", {"#####", "#...#", "#...#", "#...#", "#...#"}},
        {"corners across every edge", {"#.....", ".#....", "..#...", "...#..", "....#.", ".....#"}},
        {"single pixels meeting at corners", {"#.#.#", ".#.#.", "#.#.#", ".#.#.", "#.#.#"}},
        {"single pixels apart", {"#.#.#", ".....", "#.#.#", ".....", "#.#.#", "....."}},
        {"a single under a run", {"...#..", "..###.", "......", "#.....", ".#....", "......"}},
        {"spiral", {"#######", "......#", "#####.#", "#...#.#", "#.###.#", "#.....#", "#######"}},
        {"rings", {"#####", "#...#", "#.#.#", "#...#", "#####"}},
        {"W", {"#.#.#", "#.#.#", "#.#.#", "#####"}},
        {"ignored pixels cut a bridge", {"#...#", ".#.#.", "..i..", ".#.#.", "#...#"}},
        {"one row", {"##.#..###.#"}},
        {"one column", {"#", "#", ".", "#", ".", ".", "#"}},
        {"nothing", {"....", "...."}},
        {"everything", {"###", "###", "###"}},
        // Wider than a word: runs and singles across the words' edges.
        {"across words",
         {std::string(63, '.') + "##" + std::string(70, '.'), std::string(62, '.') + "#..#" + std::string(69, '.'),
          std::string(64, '.') + "#" + std::string(70, '#'), std::string(135, '.'),
          std::string(63, '.') + "#.#" + std::string(69, '.')}},
    };
    const std::vector<std::vector<int64_t>> splits = {{1}, {2}, {3}, {1, 2}, {2, 1, 3}, {100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectSameRegions(gridOf(c.picture), splits);
    }
}

TEST(BlockRegionsTest, RandomMapsAcrossBlockEdges)
{
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> size(1, 30);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int64_t> height(1, 6);
    for (int round = 0; round < 120; ++round) {
        const int32_t width = size(rng) * (round % 6 == 0 ? 5 : 1);
        const int32_t rows = size(rng);
        const int density = std::vector<int>{2, 10, 30, 50, 70, 90}[static_cast<std::size_t>(round % 6)];
        Grid grid{width, rows, {}, {}};
        for (int32_t y = 0; y < rows; ++y) {
            // Some bands without a pixel, so that whole blocks are empty.
            const bool band = y % 7 >= 5 && round % 2 == 0;
            for (int32_t x = 0; x < width; ++x) {
                grid.unmatched.push_back(!band && percent(rng) < density);
                grid.ignored.push_back(round % 3 == 0 && percent(rng) < 10);
            }
        }
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << width << " x " << rows);
        expectSameRegions(grid, {{1}, {height(rng)}, {height(rng), height(rng), height(rng)}});
    }
}

} // namespace
