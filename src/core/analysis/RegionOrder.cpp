// A stable sort of the indices by one key: reading order is the regions' own
// order, so regions with equal keys stay in it whichever way the key runs.

#include "analysis/RegionOrder.h"

#include <algorithm>
#include <numeric>

int64_t RegionFigure(const Region& region, RegionKey key, uint32_t index)
{
    switch (key) {
    case RegionKey::Number: break;
    case RegionKey::X: return region.x;
    case RegionKey::Y: return region.y;
    case RegionKey::Width: return region.width;
    case RegionKey::Height: return region.height;
    case RegionKey::Pixels: return region.pixels;
    }
    return int64_t{index} + 1;
}

std::vector<uint32_t> OrderRegions(const std::vector<Region>& regions, RegionKey key, bool descending)
{
    std::vector<uint32_t> order(regions.size());
    std::iota(order.begin(), order.end(), 0u);
    if (key == RegionKey::Number) {
        if (descending)
            std::reverse(order.begin(), order.end());
        return order;
    }
    // The keys side by side with the indices, so that the sort reads no region.
    std::vector<int64_t> keys(regions.size());
    for (std::size_t i = 0; i < regions.size(); ++i)
        keys[i] = RegionFigure(regions[i], key, static_cast<uint32_t>(i));
    if (descending)
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] > keys[b]; });
    else
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    return order;
}
