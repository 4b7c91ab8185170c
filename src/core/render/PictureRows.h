#pragma once
// Rows of the map pane's and the masked pane's pictures as 24-bit pixels
// (blue, green, red), the form a picture file stores: the same colours the
// panes show, for maps and images of 3 bytes a pixel.

#include <cstdint>

// `width` pixels of a map row into `out` (3 * width bytes).
void RenderMapRowBgr(const uint8_t* mapRow, int32_t width, uint8_t* out);

// `width` pixels of the first image's row masked by the map row into `out`.
void RenderMaskedRowBgr(const uint8_t* mapRow, const uint8_t* firstRow, int32_t width, uint8_t* out);
