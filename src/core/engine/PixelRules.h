#pragma once
// The per-pixel rules of the comparison engine, small enough to inline into
// the row loops, and the clamps of the two thresholds.

#include <algorithm>
#include <cstdint>

#include "engine/ImageDesc.h"

namespace engine {

// Exact rule for one channel: fails when the two bytes differ.
struct ExactChannel {
    uint8_t fails(uint8_t a, uint8_t b) const { return a != b; }
};

// Tolerant rule for one channel: fails when the bytes differ by more than the
// threshold (already clamped to 0..255). A difference equal to it passes.
struct TolerantChannel {
    uint8_t threshold;
    uint8_t fails(uint8_t a, uint8_t b) const
    {
        const auto difference = static_cast<uint8_t>(a > b ? a - b : b - a);
        return difference > threshold;
    }
};

// 1 when every one of `channels` bytes passes the rule, 0 at the first that
// fails.
template <class Channel>
inline uint8_t pixelMatches(const Channel& rule, const uint8_t* a, const uint8_t* b, int32_t channels)
{
    for (int32_t k = 0; k < channels; ++k)
        if (rule.fails(a[k], b[k]))
            return 0;
    return 1;
}

// The engine works on its own copies of the thresholds; the store keeps what
// the user set.
inline uint8_t clampLuminance(int32_t threshold)
{
    return static_cast<uint8_t>(std::clamp<int32_t>(threshold, 0, 255));
}

inline int32_t clampRange(int32_t radius)
{
    return std::clamp<int32_t>(radius, 0, 1);
}

// Whether some pixel of the searched image's window around (x, y) matches
// `centre` within the rule. The window is clipped against the searched image
// itself and visited row by row, left to right. 64-bit positions, so that no
// x or y a caller passes can overflow.
inline uint8_t searchWindow(const ImageDesc& searched, int64_t x, int64_t y, int32_t radius,
                            const uint8_t* centre, const TolerantChannel& rule)
{
    const int64_t left = std::max<int64_t>(0, x - radius);
    const int64_t right = std::min<int64_t>(x + radius, int64_t{searched.width} - 1);
    const int64_t top = std::max<int64_t>(0, y - radius);
    const int64_t bottom = std::min<int64_t>(y + radius, int64_t{searched.height} - 1);
    for (int64_t cy = top; cy <= bottom; ++cy) {
        const uint8_t* row = searched.pixels + cy * searched.rowBytes;
        for (int64_t cx = left; cx <= right; ++cx)
            if (pixelMatches(rule, row + cx * searched.bytesPerPixel, centre, searched.bytesPerPixel))
                return 1;
    }
    return 0;
}

} // namespace engine
