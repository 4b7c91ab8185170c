#pragma once
// The count behind the result report.

#include <cstdint>

#include "engine/ImageDesc.h"

// The number of map pixels whose every byte is 1, over rows 0..height-1 and
// columns 0..width-1 (each pixel bytesPerPixel bytes, rows rowBytes apart).
// A map without a buffer, or with a size that is not positive, counts 0 and
// is not read.
int64_t CountMatchedPixels(const ImageDesc& map);

// The matched pixels of one map row of `width` pixels (at least 1).
int64_t CountMatchedInRow(const uint8_t* row, int32_t width, int32_t bytesPerPixel);
