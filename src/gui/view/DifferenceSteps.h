#pragma once
// 次の相違 and 前の相違: the regions of unmatched pixels of the last
// comparison, stepped through forwards and backwards with wrapping. The
// regions are found when first asked for after the pictures changed, from the
// map the window passes: the store's map while the display snapshot still
// names it (ComparisonMapOnShow). Plain C++, tested without a window.

#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/RegionFinder.h"
#include "engine/ImageDesc.h"

class DifferenceSteps {
public:
    struct Step {
        Region region;
        int64_t number = 0; // 1-based
        int64_t count = 0;  // 0: the comparison left no unmatched pixel
    };

    // The next (or previous) region of `map`, the first (or last) after the
    // pictures changed, which `generation` counts; nothing when there is no
    // map to look at.
    std::optional<Step> step(bool forward, const std::optional<ImageDesc>& map, uint64_t generation);
    // Forgets the regions and where the steps were.
    void forget();

private:
    std::vector<Region> m_regions;
    std::optional<uint64_t> m_generation;
    int64_t m_index = -1;
};

// The map of the comparison the panes show, while the store still holds its
// buffer; nothing otherwise.
std::optional<ImageDesc> ComparisonMapOnShow();
