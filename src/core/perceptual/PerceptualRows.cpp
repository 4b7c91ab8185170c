#include "perceptual/PerceptualRows.h"

#include <algorithm>
#include <cstring>

#include "perceptual/AntialiasDetector.h"
#include "perceptual/PassingStep.h"

namespace perceptual {

namespace {

// Calls visit(x) for each pixel of the row whose bytes differ, left to
// right. Runs of equal pixels are skipped a block at a time.
template <class Visit>
void forEachDifferingPixel(const uint8_t* first, const uint8_t* second, int32_t width, int32_t bytesPerPixel,
                           Visit visit)
{
    constexpr int32_t kBlockPixels = 32;
    for (int32_t x0 = 0; x0 < width; x0 += kBlockPixels) {
        const int32_t pixels = std::min(kBlockPixels, width - x0);
        const std::size_t offset = static_cast<std::size_t>(x0) * static_cast<std::size_t>(bytesPerPixel);
        const std::size_t bytes = static_cast<std::size_t>(pixels) * static_cast<std::size_t>(bytesPerPixel);
        if (std::memcmp(first + offset, second + offset, bytes) == 0)
            continue;
        for (int32_t x = x0; x < x0 + pixels; ++x) {
            const std::size_t at = static_cast<std::size_t>(x) * static_cast<std::size_t>(bytesPerPixel);
            if (std::memcmp(first + at, second + at, static_cast<std::size_t>(bytesPerPixel)) != 0)
                visit(x);
        }
    }
}

template <class Metric>
void compareRow(const Metric& metric, const Settings& settings, const PixelWindow& first, const PixelWindow& second,
                int64_t y, Outcome* outcomes, Counts& counts)
{
    const int32_t width = first.width;
    std::memset(outcomes, static_cast<int>(Outcome::Equal), static_cast<std::size_t>(width));
    const int64_t rowIndex = y * width;
    forEachDifferingPixel(first.row(0), second.row(0), width, first.bytesPerPixel, [&](int32_t x) {
        const int64_t index = rowIndex + x;
        const int32_t step = FirstPassingStep(metric.difference(first.rgba(x, 0), second.rgba(x, 0), index));
        // The detector is asked at every step where the pixel differs, so
        // that the threshold curve holds for any threshold, not only this one.
        const bool antialiased = !settings.countAntialiased && step > 0 &&
                                 (IsAntialiased<Metric>(first, second, x, index) ||
                                  IsAntialiased<Metric>(second, first, x, index));
        if (!antialiased)
            ++counts.passingAt[static_cast<std::size_t>(step)];
        Outcome outcome = Outcome::Unmatched;
        if (step <= settings.threshold) {
            outcome = Outcome::BelowThreshold;
            ++counts.belowThreshold;
        } else if (antialiased) {
            outcome = Outcome::Antialiased;
            ++counts.antialiased;
        } else {
            ++counts.unmatched;
        }
        outcomes[x] = outcome;
    });
}

std::variant<OklabMetric, YiqMetric> metricOf(const Settings& settings)
{
    if (settings.metric == Metric::Yiq)
        return YiqMetric();
    return OklabMetric();
}

} // namespace

RowComparer::RowComparer(const Settings& settings)
    : m_settings(settings), m_metric(metricOf(settings))
{
    m_settings.threshold = std::clamp(m_settings.threshold, 0, kThresholdSteps);
}

void RowComparer::compare(const PixelWindow& first, const PixelWindow& second, int64_t y, Outcome* outcomes,
                          Counts& counts) const
{
    std::visit([&](const auto& metric) { compareRow(metric, m_settings, first, second, y, outcomes, counts); },
               m_metric);
}

} // namespace perceptual
