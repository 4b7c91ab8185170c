#pragma once
// Which comparison to run, with its two thresholds as the user gave them.

#include <cstdint>

enum class CompareMethod {
    Exact,         // every channel equal
    Tolerant,      // every channel within the luminance threshold
    Neighbourhood, // tolerant, against the first image's pixel or a neighbour within the range
};

struct CompareSettings {
    CompareMethod method = CompareMethod::Exact;
    int32_t luminance = 10; // clamped to 0..255 by the engine
    int32_t range = 1;      // clamped to 0..1 by the engine
};
