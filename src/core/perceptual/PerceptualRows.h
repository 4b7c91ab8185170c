#pragma once
// The perceptual method one row at a time, from windows of rows of both
// images (the row and the two above and below it, which the anti-aliasing
// detector reads): what a whole-image caller and a pass streaming blocks of
// rows both run.

#include <cstdint>
#include <variant>

#include "perceptual/OklabMetric.h"
#include "perceptual/PerceptualCounts.h"
#include "perceptual/PerceptualSettings.h"
#include "perceptual/PixelWindow.h"
#include "perceptual/YiqMetric.h"

namespace perceptual {

class RowComparer {
public:
    explicit RowComparer(const Settings& settings);

    // Decides the centre row, row y of the compared area, whose width is the
    // windows' width: one outcome per pixel into `outcomes`, added to `counts`.
    // Both windows have the same bytes per pixel, 3 (blue, green, red) or 4
    // (and alpha).
    void compare(const PixelWindow& first, const PixelWindow& second, int64_t y, Outcome* outcomes,
                 Counts& counts) const;

    const Settings& settings() const { return m_settings; }

private:
    Settings m_settings;
    std::variant<OklabMetric, YiqMetric> m_metric;
};

} // namespace perceptual
