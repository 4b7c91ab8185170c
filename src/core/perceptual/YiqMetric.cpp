/*
 * Weights three channel deltas into one squared YIQ distance.
 */
#include "perceptual/YiqMetric.h"

namespace perceptual {

YiqDifference YiqMetric::difference(const Rgba& first, const Rgba& second, int64_t index)
{
    // For two opaque pixels the empty Background is never read, so the pattern lookup by index is
    // skipped.
    const bool opaque = first.a == 255 && second.a == 255;
    const YiqChannelDeltas d = YiqChannelDeltas::of(first, second, opaque ? Background{} : YiqBackground(index));
    const double y = d.y();
    const double i = d.r * 0.59597799 - d.g * 0.27417610 - d.b * 0.32180189;
    const double q = d.r * 0.21147017 - d.g * 0.52261711 + d.b * 0.31114694;
    return YiqDifference{0.5053 * y * y + 0.299 * i * i + 0.1957 * q * q};
}

} // namespace perceptual
