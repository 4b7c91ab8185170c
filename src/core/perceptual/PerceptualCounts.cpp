/*
 * Merges the workers' counts and answers threshold questions from the passingAt histogram alone,
 * so no pixel is compared again.
 */
#include "perceptual/PerceptualCounts.h"

namespace perceptual {

void Counts::add(const Counts& other)
{
    unmatched += other.unmatched;
    antialiased += other.antialiased;
    belowThreshold += other.belowThreshold;
    for (std::size_t k = 0; k < passingAt.size(); ++k)
        passingAt[k] += other.passingAt[k];
}

int64_t Counts::unmatchedAt(int32_t step) const
{
    int64_t count = 0;
    // Starts at step + 1, since pixels filed under step itself already pass there.
    for (int32_t k = step + 1; k <= kNeverPasses; ++k)
        count += passingAt[static_cast<std::size_t>(k)];
    return count;
}

std::vector<int64_t> Counts::thresholdCurve() const
{
    std::vector<int64_t> curve(kCurveEntries);
    for (int32_t j = 0; j < kCurveEntries; ++j)
        curve[static_cast<std::size_t>(j)] = unmatchedAt(j * kStepsPerCurveEntry);
    return curve;
}

std::optional<int32_t> Counts::smallestPassingStep() const
{
    // Scanning from the top, the first occupied entry is the step the hardest pixel needs.
    for (int32_t k = kNeverPasses; k > 0; --k)
        if (passingAt[static_cast<std::size_t>(k)] != 0)
            return k == kNeverPasses ? std::nullopt : std::optional<int32_t>(k);
    return 0;
}

} // namespace perceptual
