#pragma once
// The perceptual method over two whole pictures held in memory, for the
// callers that have them (tests, benchmarks, the peer check): their shared
// area, aligned at the top-left corner, as if it were the whole of each.

#include <cstdint>
#include <vector>

#include "engine/ImageDesc.h"
#include "perceptual/PerceptualCounts.h"
#include "perceptual/PerceptualSettings.h"
#include "perceptual/PixelWindow.h"

namespace perceptual {

// Both pictures have the same bytes per pixel, 3 or 4. `outcomes`, when
// given, receives one outcome per pixel of the shared area, row by row.
Counts ComparePictures(const ImageDesc& first, const ImageDesc& second, const Settings& settings,
                       std::vector<Outcome>* outcomes = nullptr);

// The window around row y of `picture` over its top-left `width` x `height`.
PixelWindow WindowAround(const ImageDesc& picture, int32_t width, int32_t height, int64_t y);

} // namespace perceptual
