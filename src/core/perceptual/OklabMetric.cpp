#include "perceptual/OklabMetric.h"

#include <cmath>
#include <limits>

#include "perceptual/Background.h"

namespace perceptual {

namespace {

// The sRGB transfer function, on a level 0..255.
double srgbToLinear(int32_t level)
{
    const double x = level / 255.0;
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

// The cube root rounded to the nearest double, as the JavaScript engine's
// nearly always is (std::cbrt may miss by an ulp): of std::cbrt's result and
// its two neighbours, the one whose cube, taken in long double, lies nearest.
double exactCubeRoot(double x)
{
    const double root = std::cbrt(x);
    const auto error = [x](double y) {
        const long double cube = static_cast<long double>(y) * y * y;
        return std::fabs(cube - static_cast<long double>(x));
    };
    double best = root;
    for (const double y : {std::nextafter(root, -1.0), std::nextafter(root, 2.0)})
        if (error(y) < error(best))
            best = y;
    return best;
}

// Ottosson's toe, which makes OKLab's lightness closer to CIELAB's.
double toe(double x)
{
    const double k1 = 0.206;
    const double k2 = 0.03;
    const double k3 = (1 + k1) / (1 + k2);
    return 0.5 * (k3 * x - k1 + std::sqrt((k3 * x - k1) * (k3 * x - k1) + 4 * k2 * k3 * x));
}

} // namespace

OklabMetric::OklabMetric()
{
    for (int32_t level = 0; level < 256; ++level)
        m_linear[static_cast<std::size_t>(level)] = srgbToLinear(level);
    for (int32_t k = 0; k < kRootSteps + 2; ++k)
        m_root[static_cast<std::size_t>(k)] = exactCubeRoot(k / static_cast<double>(kRootSteps));
}

double OklabMetric::linear(double level) const
{
    // A negative level only comes from a wrapped background (Background.h)
    // and reads outside the peer's table: no number. (Not `!(level >= 0)`:
    // a level is never NaN.)
    if (level < 0)
        return std::numeric_limits<double>::quiet_NaN();
    // Truncation is the floor here, without a call to floor().
    const auto k = static_cast<std::size_t>(level);
    const double fraction = level - static_cast<double>(k);
    if (fraction == 0)
        return m_linear[k];
    return m_linear[k] + (m_linear[k + 1] - m_linear[k]) * fraction;
}

double OklabMetric::cubeRoot(double x) const
{
    if (!(x >= 8.0 / kRootSteps))
        return exactCubeRoot(x);
    const double position = x * kRootSteps;
    const auto k = static_cast<std::size_t>(position);
    return m_root[k] + (m_root[k + 1] - m_root[k]) * (position - static_cast<double>(k));
}

OklabMetric::Point OklabMetric::point(const Rgba& pixel, int64_t index) const
{
    double r, g, b;
    if (pixel.a == 255) {
        r = m_linear[static_cast<std::size_t>(pixel.r)];
        g = m_linear[static_cast<std::size_t>(pixel.g)];
        b = m_linear[static_cast<std::size_t>(pixel.b)];
    } else {
        const Background bg = OklabBackground(index);
        const int32_t rest = 255 - pixel.a;
        r = linear((pixel.r * pixel.a + bg.r * rest) / 255.0);
        g = linear((pixel.g * pixel.a + bg.g * rest) / 255.0);
        b = linear((pixel.b * pixel.a + bg.b * rest) / 255.0);
    }
    const double l = cubeRoot(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = cubeRoot(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = cubeRoot(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return Point{toe(0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s), l, m, s};
}

OklabDifference OklabMetric::difference(const Rgba& first, const Rgba& second, int64_t index) const
{
    const Point p = point(first, index);
    const Point q = point(second, index);
    const double dl = p.l - q.l;
    const double dm = p.m - q.m;
    const double ds = p.s - q.s;
    const double da = 1.9779984951 * dl - 2.4285922050 * dm + 0.4505937099 * ds;
    const double db = 0.0259040371 * dl + 0.7827717662 * dm - 0.8086757660 * ds;
    return OklabDifference{std::fabs(p.lightness - q.lightness), da * da + db * db};
}

} // namespace perceptual
