#pragma once
// The status bar's readout of one image position: both images' values there
// and whether the map matched, read through the display snapshot only while
// its buffers are still the store's.

#include <QString>

#include <cstdint>

// E.g. "(1203, 88)  1: 255,128,0  2: 250,128,0  不一致", with "—" for an
// image or a map that does not reach the position, or that has no buffer, and
// for the map before a comparison.
QString PixelReadoutText(int64_t x, int64_t y);
