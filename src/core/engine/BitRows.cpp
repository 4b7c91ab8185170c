#include "engine/BitRows.h"

#include <algorithm>

#include "base/CpuClones.h"

// The multiversioned routines stay inside this file: a caller elsewhere sees
// only the plain functions below.
namespace {

ORTLAN_CPU_CLONES("avx2", "default")
void nonZeroBits(const uint8_t* bytes, int64_t width, uint64_t* bits)
{
    for (int64_t x = 0; x < width; x += 64, ++bits) {
        const int64_t count = std::min<int64_t>(64, width - x);
        alignas(8) uint8_t flags[64];
        uint8_t any = 0;
        for (int64_t i = 0; i < count; ++i) {
            flags[i] = bytes[x + i] != 0;
            any |= flags[i];
        }
        *bits = any == 0 ? 0 : PackFlags(flags, count);
    }
}

ORTLAN_CPU_CLONES("avx2", "default")
int64_t countBits(const uint64_t* bits, std::size_t words)
{
    int64_t count = 0;
    for (std::size_t w = 0; w < words; ++w)
        count += std::popcount(bits[w]);
    return count;
}

ORTLAN_CPU_CLONES("avx2", "default")
void lonePixelsInside(const uint64_t* __restrict above, const uint64_t* __restrict row,
                      const uint64_t* __restrict below, std::size_t words, uint64_t* __restrict lone)
{
    for (std::size_t w = 1; w + 1 < words; ++w) {
        const uint64_t beside = row[w] << 1 | row[w] >> 1 | row[w - 1] >> 63 | row[w + 1] << 63;
        const uint64_t nearAbove = above[w] | above[w] << 1 | above[w] >> 1 | above[w - 1] >> 63 | above[w + 1] << 63;
        const uint64_t nearBelow = below[w] | below[w] << 1 | below[w] >> 1 | below[w - 1] >> 63 | below[w + 1] << 63;
        lone[w] = row[w] & ~(beside | nearAbove | nearBelow);
    }
}

} // namespace

void LonePixelsRow(const uint64_t* above, const uint64_t* row, const uint64_t* below, std::size_t words,
                   uint64_t* lone)
{
    if (words == 0)
        return;
    // The first and last words lack a neighbour on one side.
    lone[0] = LonePixels(above, row, below, 0, words);
    lone[words - 1] = LonePixels(above, row, below, words - 1, words);
    if (above != nullptr && below != nullptr)
        lonePixelsInside(above, row, below, words, lone);
    else
        for (std::size_t w = 1; w + 1 < words; ++w)
            lone[w] = LonePixels(above, row, below, w, words);
}

void NonZeroBits(const uint8_t* bytes, int64_t width, uint64_t* bits)
{
    nonZeroBits(bytes, width, bits);
}

int64_t CountBits(const uint64_t* bits, std::size_t words)
{
    return countBits(bits, words);
}
