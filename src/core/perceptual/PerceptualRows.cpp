#include "perceptual/PerceptualRows.h"

#include <algorithm>
#include <cstring>

#include "perceptual/AntialiasDetector.h"
#include "perceptual/PassingStep.h"

namespace perceptual {

namespace {

// Calls visit(x) for each pixel of the row whose bytes differ, left to
// right. Runs of equal pixels are skipped a block at a time; in a block that
// differs, the bytes are compared in one loop the compiler vectorises.
template <int32_t BytesPerPixel, class Visit>
void forEachDifferingPixel(const uint8_t* first, const uint8_t* second, int32_t width, Visit visit)
{
    constexpr int32_t kBlockPixels = 32;
    constexpr std::size_t kBlockBytes = std::size_t{kBlockPixels} * BytesPerPixel;
    for (int32_t x0 = 0; x0 < width; x0 += kBlockPixels) {
        const int32_t pixels = std::min(kBlockPixels, width - x0);
        const uint8_t* a = first + std::size_t(x0) * BytesPerPixel;
        const uint8_t* b = second + std::size_t(x0) * BytesPerPixel;
        if (pixels == kBlockPixels && std::memcmp(a, b, kBlockBytes) == 0)
            continue;
        uint8_t differs[kBlockPixels] = {};
        for (int32_t i = 0; i < pixels; ++i)
            for (int32_t k = 0; k < BytesPerPixel; ++k)
                differs[i] |= a[i * BytesPerPixel + k] != b[i * BytesPerPixel + k];
        for (int32_t i = 0; i < pixels; ++i)
            if (differs[i] != 0)
                visit(x0 + i);
    }
}

template <class Metric>
void compareRow(const Metric& metric, const Settings& settings, const PixelWindow& first, const PixelWindow& second,
                int64_t y, Outcome* outcomes, Counts& counts)
{
    const int32_t width = first.width;
    std::memset(outcomes, static_cast<int>(Outcome::Equal), static_cast<std::size_t>(width));
    const int64_t rowIndex = y * width;
    const auto decide = [&](int32_t x) {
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
    };
    if (first.bytesPerPixel == 4)
        forEachDifferingPixel<4>(first.row(0), second.row(0), width, decide);
    else
        forEachDifferingPixel<3>(first.row(0), second.row(0), width, decide);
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
