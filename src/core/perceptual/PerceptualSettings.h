#pragma once
// The perceptual method's settings: which colour difference, the threshold
// and whether anti-aliased pixels count.
//
// The method agrees, pixel for pixel, with pixelmatch: the OKLab metric with
// its release 8.0.0, the YIQ metric with 7.2.0, each called with
// {threshold: T, includeAA: countAntialiased}. Each file of this folder says
// which of their behaviours it follows; those were found by running them on
// crafted pairs (bench/compare_perceptual_peers.sh checks the counts).

#include <cstdint>

namespace perceptual {

enum class Metric {
    Oklab, // OKLab HyAB distance, semi-transparent pixels over a fixed background pattern
    Yiq,   // YIQ distance, semi-transparent pixels over another fixed background pattern
};

// Thresholds run from 0 to 1 in steps of a thousandth: the step is how they
// are given and stored, and threshold k stands for the double k / 1000.
inline constexpr int32_t kThresholdSteps = 1000;
// A pixel whose difference exceeds even threshold 1 passes at no step.
inline constexpr int32_t kNeverPasses = kThresholdSteps + 1;
// The threshold curve: entry j for threshold j / 100.
inline constexpr int32_t kCurveEntries = 101;
inline constexpr int32_t kStepsPerCurveEntry = kThresholdSteps / (kCurveEntries - 1);
inline constexpr int32_t kDefaultThreshold = 100; // 0.1

inline double ThresholdValue(int32_t steps) { return steps / static_cast<double>(kThresholdSteps); }

struct Settings {
    Metric metric = Metric::Oklab;
    int32_t threshold = kDefaultThreshold; // in thousandths, 0..1000
    bool countAntialiased = false;         // count pixels on anti-aliased edges as unmatched
};

} // namespace perceptual
