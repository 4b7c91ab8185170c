#pragma once
// The row routines behind every pane picture: `count` target pixels taken
// from a buffer row, one buffer pixel every `step` pixels (1 for the whole
// row, n to sample every n-th). Three-byte pixels go through vectorised rows,
// sampled ones (every n-th, or at listed columns) after being gathered a
// block at a time; any other pixel size is read byte by byte.

#include <cstdint>

namespace render_rows {

// The slot's own pixels.
void SlotRow(const uint8_t* image, int32_t bytesPerPixel, int step, uint32_t* dst, int count);

// Per channel 255 where the map byte is 1, else 0.
void MapRow(const uint8_t* map, int32_t bytesPerPixel, int step, uint32_t* dst, int count);

// Per channel the image byte where the map byte is 1, else 128; map and image
// are stepped by the same number of their own pixels.
void MaskedRow(const uint8_t* map, int32_t mapBytesPerPixel, const uint8_t* image, int32_t imageBytesPerPixel,
               int step, uint32_t* dst, int count);

// The same three, `count` target pixels taken from the buffer pixels at
// `columns[0 .. count)` of the row (any order, repeats allowed).
void SlotRowAt(const uint8_t* image, int32_t bytesPerPixel, const int32_t* columns, uint32_t* dst, int count);
void MapRowAt(const uint8_t* map, int32_t bytesPerPixel, const int32_t* columns, uint32_t* dst, int count);
void MaskedRowAt(const uint8_t* map, int32_t mapBytesPerPixel, const uint8_t* image, int32_t imageBytesPerPixel,
                 const int32_t* columns, uint32_t* dst, int count);

} // namespace render_rows
