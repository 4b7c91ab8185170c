/*
 * Turns rows of bytes into rows of bits, 64 pixels a word, and counts the bits set or picks out
 * those without neighbours. The functions at the end choose a routine by pixel size, by processor
 * or by whether a neighbouring row exists. Bits past a row's width come out 0, and the counting
 * relies on that, since it takes whole words.
 */
#include "engine/BitRows.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

#include "base/CpuClones.h"

// The multiversioned routines stay inside this file: a caller elsewhere sees
// only the plain functions below.
namespace {

ORTLAN_CPU_CLONES("avx2", "default")
void nonZeroBits(const uint8_t* bytes, int64_t width, uint64_t* bits)
{
    // A width of 70 makes two words, the second from 6 bytes; the flags after those stay unset and
    // PackFlags does not read them.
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
    // Each word reads the ones before and after it, so the first and last are left to
    // LonePixelsRow.
    for (std::size_t w = 1; w + 1 < words; ++w) {
        // Pixel 64 is bit 0 of word 1: its left neighbour, pixel 63, comes from the top bit of
        // word 0. The row's unshifted word is left out here, or every pixel would cancel itself;
        // the rows above and below do include theirs.
        const uint64_t beside = row[w] << 1 | row[w] >> 1 | row[w - 1] >> 63 | row[w + 1] << 63;
        const uint64_t nearAbove = above[w] | above[w] << 1 | above[w] >> 1 | above[w - 1] >> 63 | above[w + 1] << 63;
        const uint64_t nearBelow = below[w] | below[w] << 1 | below[w] >> 1 | below[w - 1] >> 63 | below[w + 1] << 63;
        lone[w] = row[w] & ~(beside | nearAbove | nearBelow);
    }
}

// A word of the map's pixels: bits of those unmatched. A map pixel's flag is
// in each of its bytes, so its first byte tells.
template <int64_t Bpp>
[[gnu::always_inline]] inline uint64_t unmatchedWordOfMap(const uint8_t* __restrict map, int64_t count)
{
    alignas(8) uint8_t flags[kPixelsPerWord];
    for (int64_t i = 0; i < count; ++i)
        flags[i] = map[Bpp * i] == 0;
    return PackFlags(flags, count);
}

template <int64_t Bpp>
[[gnu::always_inline]] inline void unmatchedBitsOfMapRow(const uint8_t* map, int64_t width, uint64_t* bits)
{
    int64_t x = 0, w = 0;
    for (; x + kPixelsPerWord <= width; x += kPixelsPerWord, ++w)
        bits[w] = unmatchedWordOfMap<Bpp>(map + Bpp * x, kPixelsPerWord);
    // A width of 64 has filled its one word already, and another would lie past the end.
    if (x < width)
        bits[w] = unmatchedWordOfMap<Bpp>(map + Bpp * x, width - x);
}

// Processors without SSSE3 (none of them has AVX2) take the plain loop.
void unmatchedBitsOfMap3Plain(const uint8_t* map, int64_t width, uint64_t* bits)
{
    unmatchedBitsOfMapRow<3>(map, width, bits);
}

#if defined(__x86_64__) || defined(__i386__)
// Sixteen 3-byte pixels at a time: their first bytes picked from three
// vectors by byte shuffles into one, tested against 0, their top bits taken.
__attribute__((target("ssse3"))) void unmatchedBitsOfMap3Shuffled(const uint8_t* map, int64_t width,
                                                                   uint64_t* bits)
{
    // Of 48 bytes, the pixels' first bytes are at 0, 3 and so on to 45: six in the first vector,
    // five in the second from its byte 2, five in the third from its byte 1. An index of -1 gives
    // 0, so the three results can be ORed.
    const __m128i pick0 = _mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i pick1 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1);
    const __m128i pick2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13);
    const __m128i zero = _mm_setzero_si128();
    int64_t x = 0, w = 0;
    // 64 pixels are 192 bytes, four groups of 48, so the loads end exactly with the word's pixels.
    // A shorter rest is left to the byte loop, as a load could pass the row's end.
    for (; x + kPixelsPerWord <= width; x += kPixelsPerWord, ++w) {
        uint64_t word = 0;
        for (int group = 0; group < 4; ++group) {
            const uint8_t* p = map + 3 * (x + 16 * group);
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
            const __m128i firsts =
                _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, pick0), _mm_shuffle_epi8(b, pick1)),
                             _mm_shuffle_epi8(c, pick2));
            // One bit a pixel, set where the byte is 0; group 1 lands on bits 16 to 31.
            const auto mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(firsts, zero)));
            word |= uint64_t{mask} << (16 * group);
        }
        bits[w] = word;
    }
    if (x < width)
        bits[w] = unmatchedWordOfMap<3>(map + 3 * x, width - x);
}
#endif

void unmatchedBitsOfMap3(const uint8_t* map, int64_t width, uint64_t* bits)
{
#if defined(__x86_64__) || defined(__i386__)
    if (__builtin_cpu_supports("ssse3")) {
        unmatchedBitsOfMap3Shuffled(map, width, bits);
        return;
    }
#endif
    unmatchedBitsOfMap3Plain(map, width, bits);
}

// unmatchedBitsOfMapRow is always inlined, so each clone gets the loop compiled for its own
// instructions.
ORTLAN_CPU_CLONES("avx2", "ssse3", "default")
void unmatchedBitsOfMap4(const uint8_t* map, int64_t width, uint64_t* bits)
{
    unmatchedBitsOfMapRow<4>(map, width, bits);
}

} // namespace

void UnmatchedBitsOfMap(const uint8_t* map, int64_t width, int64_t bpp, uint64_t* bits)
{
    if (bpp == 3) {
        unmatchedBitsOfMap3(map, width, bits);
        return;
    }
    if (bpp == 4) {
        unmatchedBitsOfMap4(map, width, bits);
        return;
    }
    // The loop only sets bits, so the words are cleared first; the routines above assign whole
    // words.
    std::fill(bits, bits + WordsForWidth(width), 0);
    for (int64_t x = 0; x < width; ++x)
        if (map[x * bpp] == 0)
            bits[x / kPixelsPerWord] |= uint64_t{1} << (x % kPixelsPerWord);
}

void LonePixelsRow(const uint64_t* above, const uint64_t* row, const uint64_t* below, std::size_t words,
                   uint64_t* lone)
{
    // With no words, words - 1 would wrap round to a huge index.
    if (words == 0)
        return;
    // The first and last words lack a neighbour on one side.
    lone[0] = LonePixels(above, row, below, 0, words);
    lone[words - 1] = LonePixels(above, row, below, words - 1, words);
    // lonePixelsInside reads all three rows, so a row with a null neighbour goes through
    // LonePixels, which takes null as empty.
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
