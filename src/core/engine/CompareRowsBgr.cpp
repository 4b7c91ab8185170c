// The fast rows of the comparison engine, 3-byte and 4-byte, built for
// baseline x86-64 and for AVX2; the loader picks the one the machine runs
// best.

#include "engine/CompareRows.h"

#include "base/CpuClones.h"

#define ORTLAN_ROW_CLONES ORTLAN_CPU_CLONES("avx2", "default")

namespace engine {

// The count covers the whole row: for width 100, tiles of 16-pixel blocks decide 96 pixels and the
// pixel loop adds the last 4.
ORTLAN_ROW_CLONES
int64_t exactRowBgr(const uint8_t* first, const uint8_t* second, uint8_t* map, int64_t width)
{
    return matchRowBgr<false>(ExactChannel{}, first, second, map, width);
}

ORTLAN_ROW_CLONES
int64_t exactRowBgrBits(const uint8_t* first, const uint8_t* second, uint8_t* map, int64_t width, uint64_t* unmatched)
{
    return matchRowBgr<false>(ExactChannel{}, first, second, map, width, unmatched);
}

ORTLAN_ROW_CLONES
int64_t tolerantRowBgr(uint8_t threshold, const uint8_t* first, const uint8_t* second, uint8_t* map, int64_t width)
{
    return matchRowBgr<false>(TolerantChannel{threshold}, first, second, map, width);
}

// The map row must already hold flags, since matches are ORed into it. The count is dropped
// because tiles with a failing channel add nothing to it in this mode.
ORTLAN_ROW_CLONES
void tolerantRowBgrAdd(uint8_t threshold, const uint8_t* first, const uint8_t* second, uint8_t* map, int64_t width)
{
    matchRowBgr<true>(TolerantChannel{threshold}, first, second, map, width);
}

// No count comes back from the 4-byte rows; matchSpan counts the finished map row instead.
ORTLAN_ROW_CLONES
void exactRowBgra(const uint8_t* first, const uint8_t* second, uint8_t* map, int64_t width)
{
    matchRowBgra<false>(ExactChannel{}, first, second, map, width);
}

ORTLAN_ROW_CLONES
void tolerantRowBgra(uint8_t threshold, const uint8_t* first, const uint8_t* second, uint8_t* map, int64_t width)
{
    matchRowBgra<false>(TolerantChannel{threshold}, first, second, map, width);
}

ORTLAN_ROW_CLONES
void tolerantRowBgraAdd(uint8_t threshold, const uint8_t* first, const uint8_t* second, uint8_t* map, int64_t width)
{
    matchRowBgra<true>(TolerantChannel{threshold}, first, second, map, width);
}

// Works in whole 16-pixel blocks on a fixed stack buffer, so other lengths would overrun the
// range. For a map width of 1000, decideManyFailuresBgr forms tiles of 512 and 480 pixels and
// leaves 8 to be searched one by one.
ORTLAN_ROW_CLONES
void undecidedTolerantBgr(uint8_t threshold, const uint8_t* const firstRows[3], int64_t firstWidth,
                          const uint8_t* second, const uint8_t* map, int64_t x0, int64_t pixels, uint8_t* out)
{
    undecidedTileBgr(TolerantChannel{threshold}, firstRows, firstWidth, second, map, x0, pixels, out);
}

} // namespace engine
