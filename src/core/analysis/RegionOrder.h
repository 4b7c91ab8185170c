#pragma once
// Orders of a list of regions other than reading order: by one of their
// figures, up or down, for stepping through the largest first and for a
// table sorted by any of its columns. An order is a list of indices into the
// regions, which stay where they are; ties keep reading order.

#include <cstdint>
#include <vector>

#include "analysis/RegionFinder.h"

// What regions are ordered by: their place in reading order (the list as
// FindRegions gives it), their box's left, top, width or height, or their
// number of pixels.
enum class RegionKey { Number, X, Y, Width, Height, Pixels };

// The figure of a region a key names; `index` is its place in reading order,
// and its number one more.
int64_t RegionFigure(const Region& region, RegionKey key, uint32_t index);

// The indices of `regions` (in reading order) ordered by `key`, the largest
// first when `descending`, regions with equal keys in reading order.
std::vector<uint32_t> OrderRegions(const std::vector<Region>& regions, RegionKey key, bool descending);

// Sorts regions into reading order of their top-left corners (by y, then x),
// regions sharing a corner by width, height and pixels: the order FindRegions
// gives.
void SortInReadingOrder(std::vector<Region>& regions);

// The order 大きい順 steps in: the most pixels first, ties in reading order.
inline std::vector<uint32_t> LargestFirst(const std::vector<Region>& regions)
{
    return OrderRegions(regions, RegionKey::Pixels, true);
}
