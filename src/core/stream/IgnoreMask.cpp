/*
 * Turns rows of a mask picture into one byte per pixel, then counts those bytes either alone or
 * against the matching map row. The counting functions read the bytes that the first one writes.
 */
#include "stream/IgnoreMask.h"

#include "engine/BitRows.h"

#include "base/CpuClones.h"

namespace {

ORTLAN_CPU_CLONES("avx2", "ssse3", "default")
void ignoredFromBgr(const uint8_t* __restrict maskRow, int64_t width, uint8_t* __restrict ignored)
{
    // One byte other than 0 is enough to keep a pixel: (0, 0, 1) gives 0, and just (0, 0, 0) gives
    // 1.
    for (int64_t x = 0; x < width; ++x)
        ignored[x] = (maskRow[3 * x] | maskRow[3 * x + 1] | maskRow[3 * x + 2]) == 0;
}

} // namespace

void IgnoredFromMaskRow(const uint8_t* maskRow, int32_t width, int32_t bytesPerPixel, uint8_t* ignored)
{
    if (bytesPerPixel == 3) {
        ignoredFromBgr(maskRow, width, ignored);
        return;
    }
    // A fourth byte takes part like the others: (0, 0, 0, 255) gives 0.
    for (int64_t x = 0; x < width; ++x) {
        uint8_t any = 0;
        for (int32_t k = 0; k < bytesPerPixel; ++k)
            any |= maskRow[x * bytesPerPixel + k];
        ignored[x] = any == 0;
    }
}

int64_t CountIgnoredPixels(const uint8_t* ignored, int32_t width)
{
    int64_t count = 0;
    ForEachNonZero(ignored, 0, width, [&](int64_t) { ++count; });
    return count;
}

IgnoredCounts CountIgnored(const uint8_t* mapRow, const uint8_t* ignored, int32_t width, int32_t bytesPerPixel)
{
    IgnoredCounts counts;
    ForEachNonZero(ignored, 0, width, [&](int64_t x) {
        const uint8_t* pixel = mapRow + x * bytesPerPixel;
        // One byte other than 1 makes the pixel unmatched.
        bool matched = true;
        for (int32_t k = 0; k < bytesPerPixel; ++k)
            matched &= pixel[k] == 1;
        ++counts.ignored;
        counts.ignoredMatched += matched;
    });
    return counts;
}
