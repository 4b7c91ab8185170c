#include "perceptual/YiqMetric.h"

#include "perceptual/Background.h"

namespace perceptual {

namespace {

struct ChannelDeltas {
    double r;
    double g;
    double b;
};

// The integer sums are exact in a double; only the division rounds.
ChannelDeltas blendedDeltas(const Rgba& p1, const Rgba& p2, int64_t index)
{
    if (p1.a == 255 && p2.a == 255)
        return ChannelDeltas{static_cast<double>(p1.r - p2.r), static_cast<double>(p1.g - p2.g),
                             static_cast<double>(p1.b - p2.b)};
    const Background bg = YiqBackground(index);
    const int32_t da = p1.a - p2.a;
    return ChannelDeltas{(p1.r * p1.a - p2.r * p2.a - bg.r * da) / 255.0,
                         (p1.g * p1.a - p2.g * p2.a - bg.g * da) / 255.0,
                         (p1.b * p1.a - p2.b * p2.a - bg.b * da) / 255.0};
}

double brightness(const ChannelDeltas& d) { return d.r * 0.29889531 + d.g * 0.58662247 + d.b * 0.11448223; }

double yiqDelta(const ChannelDeltas& d)
{
    const double y = brightness(d);
    const double i = d.r * 0.59597799 - d.g * 0.27417610 - d.b * 0.32180189;
    const double q = d.r * 0.21147017 - d.g * 0.52261711 + d.b * 0.31114694;
    return 0.5053 * y * y + 0.299 * i * i + 0.1957 * q * q;
}

} // namespace

YiqDifference YiqMetric::difference(const Rgba& first, const Rgba& second, int64_t index)
{
    return YiqDifference{yiqDelta(blendedDeltas(first, second, index))};
}

double YiqMetric::brightnessDelta(const Rgba& centre, const Rgba& other, int64_t centreIndex)
{
    return brightness(blendedDeltas(centre, other, centreIndex));
}

} // namespace perceptual
