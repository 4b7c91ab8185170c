#pragma once
// The smallest threshold step at which a pixel's difference passes.

#include <cmath>
#include <cstdint>

#include "perceptual/PerceptualSettings.h"

namespace perceptual {

// `difference.passes(step)` holds from some step on (a larger threshold lets
// more through): the first such step, kNeverPasses when none. The search
// starts from difference.estimate(), the difference as a threshold, and
// steps from there with the exact test, which decides.
template <class Difference>
int32_t FirstPassingStep(const Difference& difference)
{
    const double estimate = std::ceil(difference.estimate() * kThresholdSteps);
    int32_t step = estimate >= 0 && estimate <= kNeverPasses ? static_cast<int32_t>(estimate) : kNeverPasses;
    while (step > 0 && difference.passes(step - 1))
        --step;
    while (step < kNeverPasses && !difference.passes(step))
        ++step;
    return step;
}

} // namespace perceptual
