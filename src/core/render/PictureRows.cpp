#include "render/PictureRows.h"

#include "render/ChannelRules.h"

// Both rules decide each byte by itself, so a row is one run of bytes that
// the compiler vectorises.

void RenderMapRowBgr(const uint8_t* __restrict mapRow, int32_t width, uint8_t* __restrict out)
{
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
