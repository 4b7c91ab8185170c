#pragma once
// The backgrounds that semi-transparent pixels are laid over before their
// colours are compared: for each metric a fixed pattern of two levels per
// channel, 48 and 207, picked by the pixel's place in the picture.
//
// Found by comparing fully transparent pixels with opaque ones at every place
// (only the pattern's own colour gives no difference there): the YIQ metric
// picks its levels by the pixel's byte offset k = 4 * (y * width + x), the
// OKLab metric by its index y * width + x, each channel by the parity of the
// index divided by a constant. The parity is taken as a JavaScript engine
// takes it, `(q | 0) % 2`, so that it stays the same on pictures of over two
// billion pixels, where that wraps to a negative number and the level to
// 48 - 159 = -111.

#include <cstdint>

namespace perceptual {

struct Background {
    int32_t r;
    int32_t g;
    int32_t b;
};

// `(q | 0) % 2` for q >= 0: -1, 0 or 1.
inline int32_t JsParity(double q)
{
    const auto whole = static_cast<uint64_t>(static_cast<int64_t>(q));
    return static_cast<int32_t>(static_cast<uint32_t>(whole)) % 2;
}

inline int32_t BackgroundLevel(int32_t parity) { return 48 + 159 * parity; }

// Behind pixel `index` (y * width + x) for the YIQ metric.
inline Background YiqBackground(int64_t index)
{
    const auto offset = static_cast<double>(index * 4);
    return Background{BackgroundLevel(0), BackgroundLevel(JsParity(offset / 1.618033988749895)),
                      BackgroundLevel(JsParity(offset / 2.618033988749895))};
}

// Behind pixel `index` for the OKLab metric.
inline Background OklabBackground(int64_t index)
{
    const auto i = static_cast<double>(index);
    return Background{BackgroundLevel(JsParity(i / 0.8090169943749475)),
                      BackgroundLevel(JsParity(i / 2.118033988749895)),
                      BackgroundLevel(JsParity(i / 1.0590169943749475))};
}

} // namespace perceptual
