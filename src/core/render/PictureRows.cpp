/*
 * Applies the per-channel map and mask rules to whole rows of bytes. The two general functions
 * pass rows that are 3 bytes a pixel throughout to the Bgr loops, and step through other layouts
 * pixel by pixel. No state is kept between calls, so rows can be rendered in any order.
 */
#include "render/PictureRows.h"

#include "render/ChannelRules.h"

// Both rules decide each byte by itself, so a row is one run of bytes that
// the compiler vectorises.

void RenderMapRowBgr(const uint8_t* __restrict mapRow, int32_t width, uint8_t* __restrict out)
{
    // Widened before multiplying: above 715,827,882 pixels, width * 3 no longer fits 32 bits.
    const int64_t bytes = int64_t{width} * 3;
    for (int64_t i = 0; i < bytes; ++i)
        out[i] = MapChannel(mapRow[i]);
}

void RenderMaskedRowBgr(const uint8_t* __restrict mapRow, const uint8_t* __restrict firstRow, int32_t width,
                        uint8_t* __restrict out)
{
    const int64_t bytes = int64_t{width} * 3;
    for (int64_t i = 0; i < bytes; ++i)
        out[i] = MaskedChannel(mapRow[i], firstRow[i]);
}

void RenderMapRow(const uint8_t* mapRow, int32_t width, int32_t inBytes, uint8_t* out)
{
    if (inBytes == 3) {
        RenderMapRowBgr(mapRow, width, out);
        return;
    }
    // The map's fourth byte is skipped: at inBytes 4, pixel 2 reads bytes 8 to 10 and writes 6 to
    // 8.
    for (int64_t x = 0; x < width; ++x)
        for (int k = 0; k < 3; ++k)
            out[3 * x + k] = MapChannel(mapRow[x * inBytes + k]);
}

void RenderMaskedRow(const uint8_t* mapRow, const uint8_t* firstRow, int32_t width, int32_t inBytes, int32_t outBytes,
                     uint8_t* out)
{
    if (inBytes == 3 && outBytes == 3) {
        RenderMaskedRowBgr(mapRow, firstRow, width, out);
        return;
    }
    for (int64_t x = 0; x < width; ++x) {
        const uint8_t* map = mapRow + x * inBytes;
        const uint8_t* first = firstRow + x * inBytes;
        uint8_t* pixel = out + x * outBytes;
        for (int k = 0; k < 3; ++k)
            pixel[k] = MaskedChannel(map[k], first[k]);
        // inBytes is tested first because in a 3-byte map map[3] belongs to the next pixel, or
        // lies past the row's end; such input gets alpha 255.
        if (outBytes == 4)
            pixel[3] = inBytes == 4 && map[3] == 1 ? first[3] : 255;
    }
}
