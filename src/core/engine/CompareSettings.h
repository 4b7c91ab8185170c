#pragma once
// Which comparison to run, with its two thresholds as the user gave them.

#include <cstdint>

enum class CompareMethod {
    Exact,         // every channel equal
    Tolerant,      // every channel within the luminance threshold
    Neighbourhood, // tolerant, against the first image's pixel or a neighbour within the range
};

// The thresholds a comparison starts with until the user sets others.
inline constexpr int32_t kDefaultLuminance = 10;
inline constexpr int32_t kDefaultRange = 1;

struct CompareSettings {
    CompareMethod method = CompareMethod::Exact;
    int32_t luminance = kDefaultLuminance; // clamped to 0..255 by the engine
    int32_t range = kDefaultRange;         // clamped to 0..1 by the engine
};
