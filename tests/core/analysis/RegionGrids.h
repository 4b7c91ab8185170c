#pragma once
// Maps of unmatched pixels for the region tests, and the regions a plain
// flood fill finds in them: the reference the streamed finders are held to.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <tuple>
#include <vector>

#include "analysis/RegionFinder.h"
#include "engine/BitRows.h"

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

inline Grid gridOf(const Picture& picture)
{
    Grid grid{static_cast<int32_t>(picture[0].size()), static_cast<int32_t>(picture.size()), {}, {}};
    for (const std::string& row : picture)
        for (char c : row) {
            grid.unmatched.push_back(c != '.');
            grid.ignored.push_back(c == 'i');
        }
    return grid;
}

inline bool readingOrder(const Region& a, const Region& b)
{
    return std::tie(a.y, a.x, a.width, a.height, a.pixels) < std::tie(b.y, b.x, b.width, b.height, b.pixels);
}

// The regions as a breadth-first flood fill through the eight neighbours
// finds them, in reading order.
inline std::vector<Region> floodFill(const Grid& grid)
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

// The grid's rows as bits: set where a pixel is unmatched and, when
// `withIgnored`, not ignored.
inline std::vector<uint64_t> bitsOf(const Grid& grid, bool withIgnored)
{
    const std::size_t words = WordsForWidth(grid.width);
    std::vector<uint64_t> bits(words * static_cast<std::size_t>(grid.height), 0);
    for (int32_t y = 0; y < grid.height; ++y)
        for (int32_t x = 0; x < grid.width; ++x)
            if (grid.counts(x, y) || (!withIgnored && grid.unmatched[static_cast<std::size_t>(y) * grid.width + x]))
                bits[static_cast<std::size_t>(y) * words + static_cast<std::size_t>(x / 64)] |= uint64_t{1} << (x % 64);
    return bits;
}

