#pragma once
// The regions of unmatched pixels of a comparison as the window steps through
// and lists them: in reading order, with their indices largest first.

#include <cstdint>
#include <vector>

#include "analysis/RegionFinder.h"

struct RegionList {
    std::vector<Region> regions;
    std::vector<uint32_t> largestFirst;
};
