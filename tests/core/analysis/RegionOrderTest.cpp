// Orders of the regions by each of their figures, both ways, ties in reading
// order; and 大きい順.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "analysis/RegionOrder.h"

namespace {

// Regions in reading order with figures drawn from small ranges, so that
// every key has many ties.
std::vector<Region> someRegions(std::size_t count)
{
    // The seed is fixed and the standard fixes this generator's sequence, so every run draws the
    // same figures and a failure repeats.
    std::mt19937 rng(3);
    std::vector<Region> regions(count);
    // The index i / 4 puts four successive regions on each y, so 500 regions span y 0 to 124.
    for (std::size_t i = 0; i < count; ++i)
        regions[i] = Region{static_cast<int32_t>(rng() % 9), static_cast<int32_t>(i / 4),
                            1 + static_cast<int32_t>(rng() % 5), 1 + static_cast<int32_t>(rng() % 4),
                            1 + static_cast<int64_t>(rng() % 7)};
    return regions;
}

// For Number the key is the index itself, so two regions can never tie on it. The other figures
// are widened to the 64 bits that pixels needs.
int64_t keyOf(const Region& r, RegionKey key, uint32_t index)
{
    switch (key) {
    case RegionKey::Number: return index;
    case RegionKey::X: return r.x;
    case RegionKey::Y: return r.y;
    case RegionKey::Width: return r.width;
    case RegionKey::Height: return r.height;
    case RegionKey::Pixels: return r.pixels;
    }
    return 0;
}

} // namespace

TEST(RegionOrder, EveryKeyBothWaysWithTiesInReadingOrder)
{
    const std::vector<Region> regions = someRegions(500);
    for (RegionKey key : {RegionKey::Number, RegionKey::X, RegionKey::Y, RegionKey::Width, RegionKey::Height,
                          RegionKey::Pixels})
        for (bool descending : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "key " << int(key) << (descending ? " down" : " up"));
            const std::vector<uint32_t> order = OrderRegions(regions, key, descending);
            // Every region once.
            std::vector<uint32_t> sorted = order;
            // Indices without repeats or gaps sort to 0, 1, 2 and so on. The check stops the test
            // before the next loop uses the entries as subscripts.
            std::sort(sorted.begin(), sorted.end());
            for (uint32_t i = 0; i < sorted.size(); ++i)
                ASSERT_EQ(sorted[i], i);
            for (std::size_t i = 1; i < order.size(); ++i) {
                const int64_t a = keyOf(regions[order[i - 1]], key, order[i - 1]);
                const int64_t b = keyOf(regions[order[i]], key, order[i]);
                ASSERT_TRUE(descending ? a >= b : a <= b) << "at " << i;
                // Equal keys must keep rising indices when descending too, so the descending order
                // is not simply the ascending one reversed.
                if (a == b) {
                    ASSERT_LT(order[i - 1], order[i]) << "tie out of reading order at " << i;
                }
            }
        }
}

TEST(RegionOrder, LargestFirst)
{
    const std::vector<Region> regions = {{5, 0, 1, 1, 1}, {0, 2, 3, 2, 6}, {9, 2, 1, 1, 1}, {1, 4, 2, 2, 4},
                                         {3, 7, 3, 2, 6}};
    // Indices 1 and 4 tie at 6 pixels, 3 has 4, and 0 and 2 tie at 1; ties go by index.
    EXPECT_EQ(LargestFirst(regions), (std::vector<uint32_t>{1, 4, 3, 0, 2}));
    EXPECT_TRUE(LargestFirst({}).empty());
}
