#pragma once
// What the perceptual method counts over the rows it decides, added up per
// worker and then merged: the outcome at the chosen threshold, and for every
// threshold step how many of the pixels that can count pass there first, from
// which the threshold curve and the smallest passing threshold follow.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "perceptual/PerceptualSettings.h"

namespace perceptual {

// How one pixel came out at the chosen threshold.
enum class Outcome : uint8_t {
    Equal = 0,          // the same bytes
    BelowThreshold = 1, // different, but within the threshold
    Antialiased = 2,    // beyond it, on an anti-aliased edge, and not counted
    Unmatched = 3,
};

struct Counts {
    int64_t unmatched = 0;
    int64_t antialiased = 0;    // Outcome::Antialiased pixels
    int64_t belowThreshold = 0; // Outcome::BelowThreshold pixels
    // passingAt[k]: the pixels that count when they differ (all of them, or
    // those not anti-aliased) whose smallest passing step is k; the last
    // entry those that pass at no step.
    std::array<int64_t, kNeverPasses + 1> passingAt{};

    void add(const Counts& other);
    // Entry j: the pixels unmatched at threshold j / 100.
    std::vector<int64_t> thresholdCurve() const;
    // The smallest step at which no pixel is unmatched, or none when some
    // pixel stays unmatched even at 1.
    std::optional<int32_t> smallestPassingStep() const;
    // The pixels unmatched at `step`.
    int64_t unmatchedAt(int32_t step) const;
};

} // namespace perceptual
