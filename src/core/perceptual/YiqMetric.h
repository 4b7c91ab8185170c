#pragma once
// The YIQ colour difference as pixelmatch 7.2.0 computes it, and the
// brightness its anti-aliasing detector compares.
//
// For each channel the difference of the two pixels blended over the YIQ
// background (Background.h), (c1 a1 - c2 a2 - bg (a1 - a2)) / 255, or the
// plain difference when both are opaque; then y, i and q of those three
// differences, and 0.5053 y² + 0.299 i² + 0.1957 q². A pixel differs at
// threshold T when that exceeds 35215 T². Every operation is done in the
// order the peer's counts require, so that a pixel right at a threshold is
// decided as it decides it. The detector compares y alone, over the
// background behind the pixel it decides.

#include <cstdint>

#include "perceptual/PerceptualSettings.h"
#include "perceptual/PixelWindow.h"

namespace perceptual {

struct YiqDifference {
    double delta; // 0.5053 y² + 0.299 i² + 0.1957 q²

    bool passes(int32_t step) const
    {
        const double t = ThresholdValue(step);
        return !(delta > 35215 * t * t);
    }
};

struct YiqMetric {
    // `index` is the pixel's y * width + x.
    static YiqDifference difference(const Rgba& first, const Rgba& second, int64_t index);
    // How much brighter `centre` is than `other` (negative when darker).
    static double brightnessDelta(const Rgba& centre, const Rgba& other, int64_t centreIndex);
};

} // namespace perceptual
