#pragma once
// The regions of unmatched pixels of a comparison as the window steps through
// and lists them: in reading order, with their indices largest first.

#include <cstdint>
#include <mutex>
#include <vector>

#include "analysis/RegionFinder.h"
#include "analysis/RegionOrder.h"

class RegionList {
public:
    RegionList() = default;
    explicit RegionList(std::vector<Region> found) : regions(std::move(found)) {}

    // In reading order of their top-left corners.
    std::vector<Region> regions;

    // The indices of the regions largest first (ties in reading order),
    // worked out on first ask: the list is handed out before its order is
    // known, which the search's thread then works out while nobody needs it.
    // Any thread may ask; a second one waits for the first.
    const std::vector<uint32_t>& largestFirst() const
    {
        std::call_once(m_ordered, [this] { m_largestFirst = LargestFirst(regions); });
        return m_largestFirst;
    }

private:
    mutable std::once_flag m_ordered;
    mutable std::vector<uint32_t> m_largestFirst;
};
