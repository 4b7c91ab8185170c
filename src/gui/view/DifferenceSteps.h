#pragma once
// 次の相違 and 前の相違: the regions of unmatched pixels of the last
// comparison, stepped through forwards and backwards with wrapping, in
// reading order or largest first (大きい順); and a step straight to a region
// chosen in the list, from which the next steps go on. Plain C++, tested
// without a window.

#include <cstdint>
#include <memory>
#include <optional>

#include "view/RegionList.h"

class DifferenceSteps {
public:
    struct Step {
        Region region;
        int64_t number = 0; // 1-based, in the order of the steps
        int64_t count = 0;  // 0: the comparison left no unmatched pixel
        uint32_t index = 0; // the region's place in reading order
    };

    // The next (or previous) region of `list`, the first (or last) when the
    // list is new.
    Step step(const std::shared_ptr<const RegionList>& list, bool forward);
    // The region at `index` in reading order.
    Step stepTo(const std::shared_ptr<const RegionList>& list, uint32_t index);
    // The order of the steps; the region stepped to last stays where it is.
    void setLargestFirst(bool on);
    bool largestFirst() const { return m_largestFirst; }
    // Forgets the regions and where the steps were.
    void forget();

private:
    void take(const std::shared_ptr<const RegionList>& list);
    uint32_t regionAt(int64_t position) const;
    int64_t positionOf(uint32_t index) const;
    Step stepAt(int64_t position) const;

    std::shared_ptr<const RegionList> m_list;
    int64_t m_position = -1;
    bool m_largestFirst = false;
};
