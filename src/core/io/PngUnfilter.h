#pragma once
// The PNG row filters undone in place: a row's bytes (after its filter byte)
// turned from filtered to plain, given the plain row above.

#include <cstdint>

// Unfilters `length` bytes at `row` in place by filter type `filter`, with
// `above` the plain row above (null for the first row of an image or an
// interlace pass, which has none) and `bpp` the bytes a pixel (1 to 4; 1
// for samples of fewer than 8 bits). False for a filter type past 4.
bool UnfilterRow(uint8_t filter, uint8_t* row, const uint8_t* above, int64_t length, int bpp);
