#pragma once
// 次の相違 and 前の相違: the regions of unmatched pixels of the last
// comparison, stepped through forwards and backwards with wrapping. The
// regions are found when first asked for after the pictures changed, from the
// store's map while the display snapshot still names it.

#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/RegionFinder.h"

class DifferenceSteps {
public:
    struct Step {
        Region region;
        int64_t number = 0; // 1-based
        int64_t count = 0;  // 0: the comparison left no unmatched pixel
    };

    // The next (or previous) region, the first (or last) after the pictures
    // changed; nothing when there is no comparison to look at.
    std::optional<Step> step(bool forward);
    // Forgets the regions and where the steps were.
    void forget();

private:
    std::vector<Region> m_regions;
    std::optional<uint64_t> m_generation;
    int64_t m_index = -1;
};
