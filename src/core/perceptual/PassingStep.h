#pragma once
// The smallest threshold step at which a pixel's difference passes.

#include <cstdint>

#include "perceptual/PerceptualSettings.h"

namespace perceptual {

// `difference.passes(step)` holds from some step on (a larger threshold lets
// more through); the first such step by halving, kNeverPasses when none.
template <class Difference>
int32_t FirstPassingStep(const Difference& difference)
{
    int32_t low = 0;
    int32_t high = kNeverPasses;
    while (low < high) {
        const int32_t mid = low + (high - low) / 2;
        if (difference.passes(mid))
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

} // namespace perceptual
