#pragma once
// The comparison map in more than black and white, as 24-bit rows (blue,
// green, red) of 3-byte maps and images: which matched pixels were equal and
// which needed the tolerance or a neighbour, and which pixels were left out.
// The two colours come from a palette chosen to stay distinct from each other
// and from white and black for readers with any common colour-vision
// deficiency.

#include <cstdint>

struct BgrColour {
    uint8_t blue;
    uint8_t green;
    uint8_t red;
};

inline constexpr BgrColour kEqualColour{255, 255, 255};
inline constexpr BgrColour kUnmatchedColour{0, 0, 0};
// Matched only through the tolerance or a neighbour: orange, RGB(230, 159, 0).
inline constexpr BgrColour kToleratedColour{0, 159, 230};
// Left out by the ignore mask: blue, RGB(0, 114, 178).
inline constexpr BgrColour kIgnoredColour{178, 114, 0};

// `width` pixels of a map row into `out` (3 * width bytes): white where the
// map pixel matched and the two images' pixels are equal, orange where it
// matched though they differ, black where it did not match (some map byte
// not 1).
void RenderThreeStateRowBgr(const uint8_t* mapRow, const uint8_t* firstRow, const uint8_t* secondRow, int32_t width,
                            uint8_t* out);

// Over a rendered row: every pixel whose `ignored` byte is not 0 becomes
// `colour`.
void PaintIgnoredBgr(const uint8_t* ignored, int32_t width, BgrColour colour, uint8_t* out);

// Over a rendered masked row: every pixel whose `ignored` byte is not 0 shows
// the first image's pixel, as a matched one does.
void UnmaskIgnoredBgr(const uint8_t* ignored, const uint8_t* firstRow, int32_t width, uint8_t* out);

// The same for maps and images of `inBytes` bytes a pixel (3, or 4 with
// alpha, which counts in "equal"); `out` has 3 bytes a pixel.
void RenderThreeStateRow(const uint8_t* mapRow, const uint8_t* firstRow, const uint8_t* secondRow, int32_t width,
                         int32_t inBytes, uint8_t* out);

// UnmaskIgnoredBgr for first images of `inBytes` bytes a pixel into a masked
// row of `outBytes`.
void UnmaskIgnored(const uint8_t* ignored, const uint8_t* firstRow, int32_t width, int32_t inBytes, int32_t outBytes,
                   uint8_t* out);
