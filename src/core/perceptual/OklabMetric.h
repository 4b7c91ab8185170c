#pragma once
// The OKLab HyAB colour difference as pixelmatch 8.0.0 computes it, and the
// brightness its anti-aliasing detector compares.
//
// What its counts show, each part matched to the last bit on crafted pairs:
// - a semi-transparent pixel is blended over the OKLab background
//   (Background.h) as (c a + bg (255 - a)) / 255;
// - sRGB is made linear by a table of the 256 levels, read between two
//   levels by linear interpolation for a blended value;
// - the cube roots of l, m and s come from a table of 4096 steps over 0..1,
//   read by linear interpolation, and are taken exactly below 8 / 4096;
// - L is Ottosson's lightness with the toe applied (his L_r), a and b come
//   from the differences of the cube roots;
// - a pixel differs at threshold T when |ΔL| > T or Δa² + Δb² > (T - |ΔL|)²,
//   the HyAB distance |ΔL| + √(Δa² + Δb²) against T without the root.
// The anti-aliasing detector still compares YIQ brightness, with
// semi-transparent pixels taken as 255 + (Y - 255) a / 255, over white.

#include <array>
#include <cmath>
#include <cstdint>

#include "perceptual/PerceptualSettings.h"
#include "perceptual/PixelWindow.h"

namespace perceptual {

struct OklabDifference {
    double lightness; // |ΔL|
    double chroma;    // Δa² + Δb²

    bool passes(int32_t step) const
    {
        const double t = ThresholdValue(step);
        return !(lightness > t || chroma > (t - lightness) * (t - lightness));
    }
    double estimate() const { return lightness + std::sqrt(chroma); }
};

// The detector's brightness of neighbours against one centre pixel: YIQ's
// y, over white for a pixel that is not opaque.
class OklabBrightness {
public:
    OklabBrightness(const Rgba& centre, int64_t /*index*/, bool /*withAlpha*/) : m_centre(overWhite(centre)) {}
    // How much brighter the centre is than `other` (negative when darker).
    double delta(const Rgba& other) const { return m_centre - overWhite(other); }

private:
    static double overWhite(const Rgba& p)
    {
        const double y = p.r * 0.29889531 + p.g * 0.58662247 + p.b * 0.11448223;
        return p.a == 255 ? y : 255 + (y - 255) * p.a / 255;
    }
    double m_centre;
};

class OklabMetric {
public:
    using Brightness = OklabBrightness;
    OklabMetric();

    OklabDifference difference(const Rgba& first, const Rgba& second, int64_t index) const;

    // Lightness and the three cube roots of one pixel, the parts its
    // differences are taken from.
    struct Point {
        double lightness;
        double l;
        double m;
        double s;
    };
    Point point(const Rgba& pixel, int64_t index) const;

private:
    static constexpr int32_t kRootSteps = 4096;
    double linear(double level) const;
    double cubeRoot(double x) const;

    std::array<double, 256> m_linear;
    std::array<double, kRootSteps + 2> m_root; // one past 1, which a sum rounding just above 1 reads
};

} // namespace perceptual
