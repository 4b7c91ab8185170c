#pragma once
// Which comparison to run, with its thresholds as the user gave them.

#include <cstdint>

#include "engine/PerceptualSettings.h"

enum class CompareMethod {
    Exact,         // every channel equal
    Tolerant,      // every channel within the luminance threshold
    Neighbourhood, // tolerant, against the first image's pixel or a neighbour within the range
    Perceptual,    // a colour difference as people see it, anti-aliased edges aside (the command line only)
};

// The thresholds a comparison starts with until the user sets others.
inline constexpr int32_t kDefaultLuminance = 10;
inline constexpr int32_t kDefaultRange = 1;

struct CompareSettings {
    CompareSettings() = default;
    CompareSettings(CompareMethod method_, int32_t luminance_, int32_t range_,
                    const perceptual::Settings& perceptual_ = {})
        : method(method_), luminance(luminance_), range(range_), perceptual(perceptual_)
    {
    }

    CompareMethod method = CompareMethod::Exact;
    int32_t luminance = kDefaultLuminance; // clamped to 0..255 by the engine
    int32_t range = kDefaultRange;         // clamped to 0..1 by the engine
    perceptual::Settings perceptual;       // for CompareMethod::Perceptual: metric, threshold, anti-aliasing
};
