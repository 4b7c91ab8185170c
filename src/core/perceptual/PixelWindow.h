#pragma once
// What the perceptual method reads of one image to decide a row: the row and
// the two rows above and below it, since the anti-aliasing detector looks at
// a pixel's neighbours and at their neighbours in turn.

#include <cstdint>

namespace perceptual {

// One pixel's channels, read from the engine's blue-first rows; 255 alpha for
// pixels of three bytes.
struct Rgba {
    int32_t r = 0;
    int32_t g = 0;
    int32_t b = 0;
    int32_t a = 255;
};

inline constexpr int32_t kWindowRadius = 2;
inline constexpr int32_t kWindowRows = 2 * kWindowRadius + 1;

// Rows y - 2 .. y + 2 of one image over the compared area, null where the
// area has no such row. Every row holds at least `width` pixels.
struct PixelWindow {
    const uint8_t* rows[kWindowRows] = {};
    int32_t width = 0;
    int32_t bytesPerPixel = 0;

    // The row dy rows from the centre (-2..2).
    const uint8_t* row(int32_t dy) const { return rows[dy + kWindowRadius]; }
    const uint8_t* pixel(int32_t x, int32_t dy) const { return row(dy) + int64_t{x} * bytesPerPixel; }
    Rgba rgba(int32_t x, int32_t dy) const
    {
        const uint8_t* p = pixel(x, dy);
        return Rgba{p[2], p[1], p[0], bytesPerPixel >= 4 ? p[3] : 255};
    }
};

} // namespace perceptual
