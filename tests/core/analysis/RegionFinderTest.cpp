// The streaming region finder against a plain flood fill of the whole map.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "../engine/EngineTestImage.h"
#include "engine/BitRows.h"
#include "analysis/RegionFinder.h"

namespace {

// A picture of a map, one string per row: '#' unmatched, '.' matched, 'i'
// ignored (an unmatched pixel left out).
using Picture = std::vector<std::string>;

struct Grid {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> unmatched; // one per pixel, row by row
    std::vector<uint8_t> ignored;

    bool counts(int32_t x, int32_t y) const
    {
        const auto i = static_cast<std::size_t>(y) * width + x;
        return unmatched[i] != 0 && ignored[i] == 0;
    }
};

Grid gridOf(const Picture& picture)
{
    Grid grid{static_cast<int32_t>(picture[0].size()), static_cast<int32_t>(picture.size()), {}, {}};
    for (const std::string& row : picture)
        for (char c : row) {
            grid.unmatched.push_back(c != '.');
            grid.ignored.push_back(c == 'i');
        }
    return grid;
}

bool readingOrder(const Region& a, const Region& b)
{
    return std::tie(a.y, a.x, a.width, a.height, a.pixels) < std::tie(b.y, b.x, b.width, b.height, b.pixels);
}

// The regions as a breadth-first flood fill through the eight neighbours
// finds them, in reading order.
std::vector<Region> floodFill(const Grid& grid)
{
    std::vector<uint8_t> seen(grid.unmatched.size(), 0);
    std::vector<Region> regions;
    for (int32_t y0 = 0; y0 < grid.height; ++y0)
        for (int32_t x0 = 0; x0 < grid.width; ++x0) {
            if (!grid.counts(x0, y0) || seen[static_cast<std::size_t>(y0) * grid.width + x0])
                continue;
            int32_t left = x0, right = x0, top = y0, bottom = y0;
            int64_t pixels = 0;
            std::deque<std::pair<int32_t, int32_t>> queue{{x0, y0}};
            seen[static_cast<std::size_t>(y0) * grid.width + x0] = 1;
            while (!queue.empty()) {
                const auto [x, y] = queue.front();
                queue.pop_front();
                ++pixels;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        const int32_t nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= grid.width || ny >= grid.height || !grid.counts(nx, ny))
                            continue;
                        uint8_t& mark = seen[static_cast<std::size_t>(ny) * grid.width + nx];
                        if (!mark) {
                            mark = 1;
                            queue.emplace_back(nx, ny);
                        }
                    }
            }
            regions.push_back({left, top, right - left + 1, bottom - top + 1, pixels});
        }
    std::sort(regions.begin(), regions.end(), readingOrder);
    return regions;
}

// The map the engine would write for `grid`, with `bytesPerPixel` bytes per
// pixel and some fill after each row. Unmatched pixels get varied bytes (any
// byte other than 1 makes a pixel unmatched); fill bytes are 0, which a
// finder that read them as pixels would take for unmatched ones.
TestImage mapOf(const Grid& grid, int32_t bytesPerPixel, std::mt19937& rng)
{
    TestImage map(grid.width, grid.height, bytesPerPixel, 5, 0);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int32_t y = 0; y < grid.height; ++y)
        for (int32_t x = 0; x < grid.width; ++x) {
            map.set(x, y, 1);
            if (grid.unmatched[static_cast<std::size_t>(y) * grid.width + x] == 0)
                continue;
            // Either all bytes 0, as the engine writes, or one byte not 1.
            const int value = byte(rng);
            if (value < 128)
                map.set(x, y, 0);
            else
                map.pixel(x, y)[value % bytesPerPixel] = static_cast<uint8_t>(value == 129 ? 0 : value);
        }
    return map;
}

// The grid's rows as bits: set where a pixel is unmatched and, when
// `withIgnored`, not ignored.
std::vector<uint64_t> bitsOf(const Grid& grid, bool withIgnored)
{
    const std::size_t words = WordsForWidth(grid.width);
    std::vector<uint64_t> bits(words * static_cast<std::size_t>(grid.height), 0);
    for (int32_t y = 0; y < grid.height; ++y)
        for (int32_t x = 0; x < grid.width; ++x)
            if (grid.counts(x, y) || (!withIgnored && grid.unmatched[static_cast<std::size_t>(y) * grid.width + x]))
                bits[static_cast<std::size_t>(y) * words + static_cast<std::size_t>(x / 64)] |= uint64_t{1} << (x % 64);
    return bits;
}

// Runs the finder row by row, on the map or, when `asBits`, on the grid's
// bits. Checks as it goes that each region is reported soon after its last
// row, and that the finder holds no more labels than a row can need.
std::vector<Region> streamRegions(TestImage& map, const Grid& grid, bool withIgnored, bool asBits = false)
{
    const std::vector<uint64_t> bits = bitsOf(grid, withIgnored);
    std::vector<Region> regions;
    int32_t rowsAdded = 0;
    RegionFinder finder(map.width, map.bytesPerPixel, [&](const Region& region) {
        // A single pixel comes while the row below it is added, a larger
        // region while the second row below it is, or at the end.
        const int32_t below = region.y + region.height;
        EXPECT_GE(rowsAdded, below) << "reported early";
        EXPECT_LE(rowsAdded, std::min(region.pixels == 1 ? below : below + 1, map.height)) << "reported late";
        regions.push_back(region);
    });
    for (int32_t y = 0; y < map.height; ++y) {
        const uint8_t* ignored = withIgnored ? grid.ignored.data() + static_cast<std::size_t>(y) * grid.width : nullptr;
        if (asBits)
            finder.addUnmatchedBits(bits.data() + static_cast<std::size_t>(y) * WordsForWidth(grid.width));
        else
            finder.addRow(map.pixel(0, y), ignored);
        ++rowsAdded;
        EXPECT_LE(finder.labelCapacity(), static_cast<std::size_t>(map.width) + 1);
    }
    finder.finish();
    EXPECT_EQ(finder.regionCount(), static_cast<int64_t>(regions.size()));
    // The first unmatched pixel in reading order, ignored ones left out.
    int32_t firstX = -1, firstY = -1;
    for (int32_t y = 0; y < grid.height && firstY < 0; ++y)
        for (int32_t x = 0; x < grid.width && firstY < 0; ++x) {
            const auto i = static_cast<std::size_t>(y) * grid.width + x;
            if (grid.unmatched[i] != 0 && (!withIgnored || grid.ignored[i] == 0))
                firstX = x, firstY = y;
        }
    EXPECT_EQ(finder.hasFirstUnmatched(), firstY >= 0);
    if (firstY >= 0) {
        EXPECT_EQ(finder.firstUnmatchedX(), firstX);
        EXPECT_EQ(finder.firstUnmatchedY(), firstY);
    }
    std::sort(regions.begin(), regions.end(), readingOrder);
    return regions;
}

struct ShapeCase {
    const char* name;
    Picture picture;
    std::size_t regions; // as counted by hand
};

const ShapeCase kShapes[] = {
    {"nothing differs", {"....", "...."}, 0},
    {"everything differs", {"###", "###"}, 1},
    {"corners join", {"#..", ".#.", "..#"}, 1},
    {"anti-diagonal chain", {"...#", "..#.", ".#..", "#..."}, 1},
    {"one pixel apart stays apart", {"#.#", "...", "#.#"}, 4},
    {"U merges on its last row", {"#...#", "#...#", "#...#", "#####"}, 1},
    {"upside-down U splits", {"#####", "#...#", "#...#"}, 1},
    {"W merges three arms", {"#.#.#", "#.#.#", "#####"}, 1},
    {"arms merge through a corner", {"#...#", ".#.#.", "..#.."}, 1},
    {"spiral",
     {"#######", "......#", "#####.#", "#...#.#", "#.###.#", "#.....#", "#######"},
     1},
    {"ring around a dot", {"#####", "#...#", "#.#.#", "#...#", "#####"}, 2},
    {"checkerboard is one region", {"#.#.#.", ".#.#.#", "#.#.#.", ".#.#.#"}, 1},
    {"dot grid", {"#.#.#", ".....", "#.#.#", ".....", "#.#.#"}, 9},
    {"vertical stripes", {"#.#.#", "#.#.#", "#.#.#"}, 3},
    {"region ends while another continues", {"#..#", "#..#", "...#", "#..#"}, 3},
    {"one row", {"##.#..###.#"}, 4},
    {"one column", {"#", "#", ".", "#", ".", ".", "#"}, 3},
    {"one pixel", {"#"}, 1},
    {"border pixels in every corner", {"#..#", "....", "#..#"}, 4},
    {"ignored pixel splits a run", {"##i##"}, 2},
    {"ignored pixels cut a bridge", {"#...#", ".#.#.", "..i.."}, 2},
    {"all ignored", {"ii", "ii"}, 0},
    {"one region, then a piece apart", {"####.", "####.", "###..", "....#"}, 2},
    {"one region ends, another starts under it", {"###", "###", "...", "###", "###"}, 2},
    {"one region grows arms at both edges", {"..#..", ".###.", "#####", "#...#", "#...#"}, 1},
    {"one region, a row only partly under it", {"##....", "##....", "##..##", "######"}, 1},
};

TEST(RegionFinderTest, ShapesMatchTheFloodFill)
{
    std::mt19937 rng(7);
    for (const ShapeCase& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const Grid grid = gridOf(shape.picture);
        const std::vector<Region> expected = floodFill(grid);
        ASSERT_EQ(expected.size(), shape.regions) << "the case's own count";
        for (int32_t bpp : {1, 3, 4}) {
            SCOPED_TRACE(bpp);
            TestImage map = mapOf(grid, bpp, rng);
            EXPECT_EQ(streamRegions(map, grid, true), expected);
        }
        TestImage map = mapOf(grid, 1, rng);
        EXPECT_EQ(streamRegions(map, grid, true, true), expected) << "as bits";
    }
}

TEST(RegionFinderTest, BoxesAndCountsOfKnownShapes)
{
    const Grid u = gridOf({"#...#", "#...#", "#####", "....."});
    EXPECT_EQ(floodFill(u), (std::vector<Region>{{0, 0, 5, 3, 9}}));
    std::mt19937 rng(1);
    TestImage uMap = mapOf(u, 3, rng);
    EXPECT_EQ(FindRegions(uMap.desc()), (std::vector<Region>{{0, 0, 5, 3, 9}}));

    // Reading order goes by the top row first, then the left column.
    const Grid hooks = gridOf({"...##", "#...#", "#.#.#", "#.#..", "###.."});
    TestImage hooksMap = mapOf(hooks, 3, rng);
    EXPECT_EQ(FindRegions(hooksMap.desc()), (std::vector<Region>{{3, 0, 2, 3, 4}, {0, 1, 3, 4, 8}}));
}

TEST(RegionFinderTest, RandomMapsMatchTheFloodFill)
{
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> size(1, 40);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int round = 0; round < 300; ++round) {
        const int32_t width = size(rng) * (round % 10 == 0 ? 3 : 1);
        const int32_t height = size(rng);
        const int density = std::vector<int>{3, 20, 45, 60, 85}[static_cast<std::size_t>(round % 5)];
        const bool withIgnored = round % 3 == 0;
        Grid grid{width, height, {}, {}};
        for (int32_t i = 0; i < width * height; ++i) {
            grid.unmatched.push_back(percent(rng) < density);
            grid.ignored.push_back(withIgnored && percent(rng) < 15);
        }
        const int32_t bpp = std::vector<int32_t>{1, 3, 4}[static_cast<std::size_t>(round / 3 % 3)];
        SCOPED_TRACE(testing::Message() << "round " << round << ", " << width << " x " << height << ", bpp " << bpp);
        TestImage map = mapOf(grid, bpp, rng);
        const std::vector<Region> expected = floodFill(grid);
        EXPECT_EQ(streamRegions(map, grid, withIgnored), expected);
        EXPECT_EQ(streamRegions(map, grid, withIgnored, true), expected) << "as bits";
        if (!withIgnored) {
            EXPECT_EQ(FindRegions(map.desc()), expected);
        }
    }
}

TEST(RegionFinderTest, LabelsStayBoundedOverManyRows)
{
    // Many small regions opening and closing on every row, for 3000 rows.
    const int32_t width = 64;
    TestImage map(width, 3000, 3, 0, 1);
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int32_t y = 0; y < map.height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (percent(rng) < 30)
                map.set(x, y, 0);
    int64_t reported = 0;
    RegionFinder finder(width, 3, [&](const Region&) { ++reported; });
    for (int32_t y = 0; y < map.height; ++y)
        finder.addRow(map.pixel(0, y));
    finder.finish();
    EXPECT_GT(reported, 3000);
    EXPECT_LE(finder.labelCapacity(), static_cast<std::size_t>(width) + 1);
}

TEST(RegionFinderTest, FinishStartsANewMap)
{
    TestImage map(3, 1, 3, 0, 1);
    map.set(1, 0, 0);
    std::vector<Region> regions;
    RegionFinder finder(3, 3, [&](const Region& region) { regions.push_back(region); });
    for (int pass = 0; pass < 2; ++pass) {
        finder.addRow(map.pixel(0, 0));
        finder.finish();
    }
    EXPECT_EQ(regions, (std::vector<Region>{{1, 0, 1, 1, 1}, {1, 0, 1, 1, 1}}));
}

TEST(RegionFinderTest, LargestRegionsKeepsTheLargestInOrder)
{
    // Many regions of few sizes, so that ties are decided by y, then x.
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> pick(0, 5);
    std::vector<Region> all;
    for (int i = 0; i < 500; ++i)
        all.push_back({pick(rng), pick(rng), 1 + pick(rng), 1 + pick(rng), 1 + pick(rng)});
    std::vector<Region> sorted = all;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Region& a, const Region& b) {
        return std::tie(b.pixels, a.y, a.x, a.width, a.height) < std::tie(a.pixels, b.y, b.x, b.width, b.height);
    });
    for (int keep : {0, 1, 3, 10, 499, 500, 10000}) {
        SCOPED_TRACE(keep);
        LargestRegions largest(keep);
        for (const Region& region : all)
            largest.add(region);
        EXPECT_EQ(largest.count(), 500);
        const std::size_t kept = std::min<std::size_t>(static_cast<std::size_t>(keep), all.size());
        EXPECT_EQ(largest.largest(), std::vector<Region>(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(kept)));
    }
}

TEST(RegionFinderTest, NoBufferOrNoPixelsHasNoRegions)
{
    TestImage map(3, 3, 3, 0, 0);
    EXPECT_EQ(FindRegions(map.desc()).size(), 1u);
    for (const ImageDesc& broken : BrokenDescs(map.desc()))
        EXPECT_TRUE(FindRegions(broken).empty());
}

} // namespace
