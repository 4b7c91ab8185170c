/*
 * Colours rows of the comparison map from the map and image bytes, and overwrites ignored pixels
 * in rows already rendered. Three-byte pixels go through a branch-free routine built for several
 * instruction sets; the functions taking byte counts hand over to the three-byte versions where
 * they can and otherwise loop over each pixel's bytes.
 */
#include "render/MapStyles.h"

#include <cstring>

#include "engine/BitRows.h"
#include "base/CpuClones.h"

namespace {

// Branch-free per pixel, so that the compiler vectorises the row. The
// multiversioned routine stays inside this file; callers see the plain one.
ORTLAN_CPU_CLONES("avx2", "ssse3", "default")
void threeStateRow(const uint8_t* __restrict mapRow, const uint8_t* __restrict firstRow,
                   const uint8_t* __restrict secondRow, int64_t width, uint8_t* __restrict out)
{
    for (int64_t x = 0; x < width; ++x) {
        const int64_t i = 3 * x;
        // A single & evaluates all three comparisons, where && would bring back branches.
        const bool matched = (mapRow[i] == 1) & (mapRow[i + 1] == 1) & (mapRow[i + 2] == 1);
        const bool equal = (firstRow[i] == secondRow[i]) & (firstRow[i + 1] == secondRow[i + 1]) &
                           (firstRow[i + 2] == secondRow[i + 2]);
        // The map decides before equality: a pixel with map bytes 1, 1, 0 is black even if both
        // images agree there.
        const BgrColour colour = !matched ? kUnmatchedColour : equal ? kEqualColour : kToleratedColour;
        out[i] = colour.blue;
        out[i + 1] = colour.green;
        out[i + 2] = colour.red;
    }
}

} // namespace

void RenderThreeStateRowBgr(const uint8_t* mapRow, const uint8_t* firstRow, const uint8_t* secondRow, int32_t width,
                            uint8_t* out)
{
    // The routine's pointers are __restrict, so out must not overlap the map or image rows.
    threeStateRow(mapRow, firstRow, secondRow, width, out);
}

void PaintIgnoredBgr(const uint8_t* ignored, int32_t width, BgrColour colour, uint8_t* out)
{
    ForEachNonZero(ignored, 0, width, [&](int64_t x) {
        out[3 * x] = colour.blue;
        out[3 * x + 1] = colour.green;
        out[3 * x + 2] = colour.red;
    });
}

void UnmaskIgnoredBgr(const uint8_t* ignored, const uint8_t* firstRow, int32_t width, uint8_t* out)
{
    ForEachNonZero(ignored, 0, width, [&](int64_t x) { std::memcpy(out + 3 * x, firstRow + 3 * x, 3); });
}

void RenderThreeStateRow(const uint8_t* mapRow, const uint8_t* firstRow, const uint8_t* secondRow, int32_t width,
                         int32_t inBytes, uint8_t* out)
{
    if (inBytes == 3) {
        RenderThreeStateRowBgr(mapRow, firstRow, secondRow, width, out);
        return;
    }
    for (int64_t x = 0; x < width; ++x) {
        const int64_t i = x * inBytes;
        bool matched = true, equal = true;
        for (int k = 0; k < inBytes; ++k) {
            // With four bytes the alpha's map byte must be 1 too, so 1, 1, 1, 0 counts as
            // unmatched.
            matched = matched && mapRow[i + k] == 1;
            equal = equal && firstRow[i + k] == secondRow[i + k];
        }
        const BgrColour colour = !matched ? kUnmatchedColour : equal ? kEqualColour : kToleratedColour;
        out[3 * x] = colour.blue;
        out[3 * x + 1] = colour.green;
        out[3 * x + 2] = colour.red;
    }
}

void UnmaskIgnored(const uint8_t* ignored, const uint8_t* firstRow, int32_t width, int32_t inBytes, int32_t outBytes,
                   uint8_t* out)
{
    if (inBytes == 3 && outBytes == 3) {
        UnmaskIgnoredBgr(ignored, firstRow, width, out);
        return;
    }
    ForEachNonZero(ignored, 0, width, [&](int64_t x) {
        // Colour is three bytes in either layout; a fourth output byte takes the image's alpha, or
        // 255 when the image has none.
        std::memcpy(out + x * outBytes, firstRow + x * inBytes, 3);
        if (outBytes == 4)
            out[x * outBytes + 3] = inBytes == 4 ? firstRow[x * inBytes + 3] : 255;
    });
}
