#pragma once
// The cores of the three comparison methods. Each returns kCoreCompared when
// it wrote the whole map area and kCoreRefused when it refused, leaving every
// map byte as it was: first.pixels null, or CheckCompareImages refusing the
// three images.
//
// Map pixel (x, y) is decided from the first and second image's pixels at
// (x, y), the images aligned at their top-left corners; all bytes of the map
// pixel are set to 1 when it matched and to 0 when it did not.

#include <cstdint>

#include "engine/ImageDesc.h"

// What a core returns; CheckCompareImages answers with the same two values.
inline constexpr int kCoreCompared = -1;
inline constexpr int kCoreRefused = 0;

// Matched: every channel byte equal.
int CompareExactCore(const ImageDesc& first, const ImageDesc& second, const ImageDesc& map);

// Matched: every channel within the luminance threshold, which is clamped to
// 0..255.
int CompareTolerantCore(const ImageDesc& first, const ImageDesc& second, const ImageDesc& map,
                        int32_t luminanceThreshold);

// Matched: some pixel of the first image's window of radius rangeThreshold
// (clamped to 0..1) around (x, y), clipped against the first image, is within
// the luminance threshold (clamped to 0..255) of the second image's (x, y) in
// every channel. The second image supplies the pixel sought; the first is
// searched.
int CompareNeighbourhoodCore(const ImageDesc& first, const ImageDesc& second, const ImageDesc& map,
                             int32_t luminanceThreshold, int32_t rangeThreshold);

// Decides one map pixel of the neighbourhood method: 1 when some pixel of the
// searched image's window around (x, y) matches the pixel at `centre` (which
// has searched.bytesPerPixel channels), 0 when none does or when the searched
// image has no buffer or a size that is not positive.
int MatchInNeighbourhood(const ImageDesc& searched, int32_t x, int32_t y, int32_t radius, const uint8_t* centre,
                         int32_t luminanceThreshold);
