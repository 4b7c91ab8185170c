#pragma once
// Rows of the map pane's and the masked pane's pictures as 24-bit pixels
// (blue, green, red), the form a picture file stores: the same colours the
// panes show, for maps and images of 3 bytes a pixel.

#include <cstdint>

// `width` pixels of a map row into `out` (3 * width bytes).
void RenderMapRowBgr(const uint8_t* mapRow, int32_t width, uint8_t* out);

// `width` pixels of the first image's row masked by the map row into `out`.
void RenderMaskedRowBgr(const uint8_t* mapRow, const uint8_t* firstRow, int32_t width, uint8_t* out);

// The same for maps and first images of `inBytes` bytes a pixel (3, or 4 for
// pictures with alpha). The map picture has 3 bytes a pixel; the masked one
// `outBytes`: 3, or 4 to keep the first image's alpha where a pixel matched
// (an unmatched pixel is opaque grey).
void RenderMapRow(const uint8_t* mapRow, int32_t width, int32_t inBytes, uint8_t* out);
void RenderMaskedRow(const uint8_t* mapRow, const uint8_t* firstRow, int32_t width, int32_t inBytes, int32_t outBytes,
                     uint8_t* out);
