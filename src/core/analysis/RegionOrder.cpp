// Stable sorts: reading order is the regions' own order, so regions with
// equal keys stay in it whichever way the key runs. Figures spread over a
// range not much larger than the list (places, sizes, and the pixel counts of
// a map of mostly single pixels) are sorted by counting, in two passes over
// the list; others by merging.

#include "analysis/RegionOrder.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace {

// Counting sort by keys[i] - lowest (each below `range`), stable; `order`
// holds the indices in their current order and comes back sorted.
void countingSort(std::vector<uint32_t>& order, const std::vector<int64_t>& keys, int64_t lowest, std::size_t range,
                  bool descending)
{
    std::vector<uint32_t> starts(range + 1, 0);
    const auto slot = [&](uint32_t i) {
        const auto k = static_cast<std::size_t>(keys[i] - lowest);
        return descending ? range - 1 - k : k;
    };
    for (uint32_t i : order)
        ++starts[slot(i) + 1];
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<uint32_t> sorted(order.size());
    for (uint32_t i : order)
        sorted[starts[slot(i)]++] = i;
    order.swap(sorted);
}

// Sorts `order` by `keys`, stable.
void sortByKeys(std::vector<uint32_t>& order, const std::vector<int64_t>& keys, bool descending)
{
    if (order.empty())
        return;
    const auto [low, high] = std::minmax_element(keys.begin(), keys.end());
    const auto range = static_cast<uint64_t>(*high - *low) + 1;
    if (range <= 4 * static_cast<uint64_t>(order.size()) + 65536) {
        countingSort(order, keys, *low, static_cast<std::size_t>(range), descending);
        return;
    }
    if (descending)
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] > keys[b]; });
    else
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
}

std::vector<int64_t> keysOf(const std::vector<Region>& regions, RegionKey key)
{
    std::vector<int64_t> keys(regions.size());
    for (std::size_t i = 0; i < regions.size(); ++i)
        keys[i] = RegionFigure(regions[i], key, static_cast<uint32_t>(i));
    return keys;
}

} // namespace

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
    sortByKeys(order, keysOf(regions, key), descending);
    return order;
}

void SortInReadingOrder(std::vector<Region>& regions)
{
    // In place: a list of a million regions is sorted faster than fresh
    // memory for a second one is handed out.
    std::sort(regions.begin(), regions.end(), [](const Region& a, const Region& b) {
        if (a.y != b.y)
            return a.y < b.y;
        if (a.x != b.x)
            return a.x < b.x;
        return std::tie(a.width, a.height, a.pixels) < std::tie(b.width, b.height, b.pixels);
    });
}
