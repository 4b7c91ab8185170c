#pragma once
// An ignore mask: a picture as large as the compared area or larger, whose
// black pixels (0, 0, 0) mark the pixels to leave out of the comparison. A
// left-out pixel counts as neither matched nor unmatched, belongs to no
// region and to no entry of the tolerance curve.

#include <cstdint>

// One byte per pixel for `width` pixels of a mask row of `bytesPerPixel`
// bytes a pixel: 1 where the mask is black (every byte 0), 0 elsewhere.
void IgnoredFromMaskRow(const uint8_t* maskRow, int32_t width, int32_t bytesPerPixel, uint8_t* ignored);

struct IgnoredCounts {
    int64_t ignored = 0;
    int64_t ignoredMatched = 0; // of those, the pixels the map says matched
};

// How many of `width` ignored bytes are not 0.
int64_t CountIgnoredPixels(const uint8_t* ignored, int32_t width);

// Among `width` map pixels of `bytesPerPixel` bytes (matched: every byte 1),
// those whose `ignored` byte is not 0.
IgnoredCounts CountIgnored(const uint8_t* mapRow, const uint8_t* ignored, int32_t width, int32_t bytesPerPixel);
