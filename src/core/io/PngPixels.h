#pragma once
// Plain PNG rows turned into the engine's pixels: blue, green, red, and
// alpha as a fourth byte when asked for (255 where the picture has none);
// grey and packed samples widened, palettes looked up, transparency (tRNS)
// applied.

#include <cstdint>

#include "io/PngChunks.h"

class PngPixels {
public:
    // For pictures of 8 bits a sample or fewer.
    PngPixels(const PngInfo& info, bool alpha);

    // `width` pixels of the plain row `in` into `out` (3 or 4 bytes a pixel,
    // not overlapping `in`). False when a palette index lies past the
    // palette's end.
    bool convert(const uint8_t* in, uint8_t* out, int64_t width) const;

private:
    enum class Kind { Rgb, Rgba, GreyAlpha, Table };
    bool convertRgb(const uint8_t* in, uint8_t* out, int64_t width) const;
    bool convertTable(const uint8_t* in, uint8_t* out, int64_t width) const;

    Kind m_kind = Kind::Rgb;
    bool m_alpha = false;
    int m_depth = 8;
    // The RGB colour key, or none.
    bool m_keyed = false;
    uint8_t m_key[3] = {};
    // Grey and palette pixels: each sample's pixel, blue first, and how many
    // samples have one.
    uint8_t m_table[256][4] = {};
    int m_tableSize = 256;
};
