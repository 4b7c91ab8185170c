#pragma once
// The per-pixel rules of the comparison engine, small enough to inline into
// the row loops, and the clamps of the two thresholds.

#include <algorithm>
#include <cstdint>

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

// The bytes per pixel of each of the three images; equal after the
// precondition, but each image is still stepped with its own.
struct PixelSteps {
    int32_t first;
    int32_t second;
    int32_t map;
};

} // namespace engine
