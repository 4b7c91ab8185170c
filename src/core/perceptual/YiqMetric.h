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

#include <cmath>
#include <cstdint>

#include "perceptual/Background.h"
#include "perceptual/PerceptualSettings.h"
#include "perceptual/PixelWindow.h"

namespace perceptual {

// The three channel differences of two pixels, both laid over `bg` when
// either is not opaque. The integer sums are exact in a double; only the
// division rounds.
struct YiqChannelDeltas {
    double r, g, b;

    static YiqChannelDeltas of(const Rgba& p1, const Rgba& p2, const Background& bg)
    {
        if (p1.a == 255 && p2.a == 255)
            return YiqChannelDeltas{static_cast<double>(p1.r - p2.r), static_cast<double>(p1.g - p2.g),
                                    static_cast<double>(p1.b - p2.b)};
        const int32_t da = p1.a - p2.a;
        return YiqChannelDeltas{(p1.r * p1.a - p2.r * p2.a - bg.r * da) / 255.0,
                                (p1.g * p1.a - p2.g * p2.a - bg.g * da) / 255.0,
                                (p1.b * p1.a - p2.b * p2.a - bg.b * da) / 255.0};
    }
    double y() const { return r * 0.29889531 + g * 0.58662247 + b * 0.11448223; }
};

struct YiqDifference {
    double delta; // 0.5053 y² + 0.299 i² + 0.1957 q²

    bool passes(int32_t step) const
    {
        const double t = ThresholdValue(step);
        return !(delta > 35215 * t * t);
    }
    double estimate() const { return std::sqrt(delta / 35215); }
};

// The detector's brightness of neighbours against one centre pixel.
class YiqBrightness {
public:
    // `index` is the centre's y * width + x; `withAlpha` whether the picture
    // has pixels of 4 bytes, which may need the background.
    YiqBrightness(const Rgba& centre, int64_t index, bool withAlpha)
        : m_centre(centre), m_background(withAlpha ? YiqBackground(index) : Background{})
    {
    }
    // How much brighter the centre is than `other` (negative when darker).
    double delta(const Rgba& other) const { return YiqChannelDeltas::of(m_centre, other, m_background).y(); }

private:
    Rgba m_centre;
    Background m_background;
};

struct YiqMetric {
    using Brightness = YiqBrightness;
    // `index` is the pixel's y * width + x.
    static YiqDifference difference(const Rgba& first, const Rgba& second, int64_t index);
};

} // namespace perceptual
