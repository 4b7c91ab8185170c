#pragma once
// PNG rows hold red first, the engine's rows blue first: the exchange of
// red and blue between the two, for the decoder and the encoder.

#include <cstdint>

// `in` with red and blue of each of `width` 3-byte pixels exchanged into
// `out` (which must not overlap it).
void ExchangeRedBlue3(const uint8_t* in, uint8_t* out, int64_t width);

// The same for 4-byte pixels, in place.
void ExchangeRedBlue4(uint8_t* row, int64_t width);
