#pragma once
// Whole-row loops of the comparison engine.
//
// The store's pixels are three bytes, and deciding a 3-byte pixel in a vector
// loop needs byte shuffles that baseline x86-64 (SSE2) lacks. The fast row
// therefore works in two passes over a tile of the row, both with only
// contiguous loads that the compiler vectorises at -O3 on any target:
//   1. one flag per byte: whether that channel fails the rule;
//   2. per byte, the OR of the flags of its own pixel, read at offsets -2..+2
//      and masked by a table that says which offsets stay inside the pixel;
//      the map byte is 1 when that OR is 0.
// A tile where no channel fails is filled with 1s at once. Four-byte pixels
// (pictures with alpha) have rows of their own below; other pixel sizes take
// the plain pixel-by-pixel loop. The fast rows are built once more for AVX2,
// picked at load time where the machine has it
// (CompareRowsBgr.cpp): twice the bytes per instruction where the row is not
// limited by memory.
//
// Each loop either writes the map (Accumulate false) or only adds the pixels
// that match to it (Accumulate true): the neighbourhood method ORs the tests
// of several window positions into one map row.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/BitRows.h"
#include "engine/CountMatchedPixels.h"
#include "engine/PixelRules.h"

namespace engine {

// Pixels [begin, end) of one row, one pixel at a time: any pixel size.
// Returns how many matched.
template <bool Accumulate, class Channel>
int64_t matchPixels(const Channel& rule, const uint8_t* first, const uint8_t* second, uint8_t* map,
                    int64_t begin, int64_t end, const PixelSteps& steps)
{
    int64_t matched = 0;
    for (int64_t x = begin; x < end; ++x) {
        const uint8_t flag = pixelMatches(rule, first + x * steps.first, second + x * steps.second, steps.map);
        if (!Accumulate || flag != 0)
            std::memset(map + x * steps.map, flag, static_cast<std::size_t>(steps.map));
        matched += flag;
    }
    return matched;
}

inline constexpr int kBgr = 3;
inline constexpr int kBlockBytes = 48; // 16 pixels: three 16-byte vectors
inline constexpr int kBlockPixels = kBlockBytes / kBgr;
inline constexpr int kTilePixels = 32 * kBlockPixels;
inline constexpr int kTileBytes = kTilePixels * kBgr;

// inPixel[d + 2][j]: 0xFF when byte j + d of a block lies in the same pixel as
// byte j, 0 otherwise. A block starts on a pixel, so no pixel straddles two.
struct PixelSpan {
    uint8_t inPixel[5][kBlockBytes];
};

constexpr PixelSpan makePixelSpan()
{
    PixelSpan span{};
    for (int j = 0; j < kBlockBytes; ++j)
        for (int d = -2; d <= 2; ++d) {
            const int channel = j % kBgr + d;
            span.inPixel[d + 2][j] = channel >= 0 && channel < kBgr ? 0xFF : 0;
        }
    return span;
}

inline constexpr PixelSpan kPixelSpan = makePixelSpan();

// Pass 2 for one block: `fails` holds one flag per byte and may be read two
// bytes before and after the block. When the map is written, the flags are
// also added into `sums`, one 8-bit sum per byte of the block, so that the
// matched pixels are counted with no pass of their own.
template <bool Accumulate>
[[gnu::always_inline]] inline void writeBlock(const uint8_t* fails, uint8_t* map, uint8_t* sums)
{
    const auto& s = kPixelSpan.inPixel;
    for (int j = 0; j < kBlockBytes; ++j) {
        const uint8_t pixelFails = fails[j] | (fails[j - 2] & s[0][j]) | (fails[j - 1] & s[1][j]) |
                                   (fails[j + 1] & s[3][j]) | (fails[j + 2] & s[4][j]);
        const uint8_t flag = pixelFails == 0;
        map[j] = Accumulate ? map[j] | flag : flag;
        if constexpr (!Accumulate)
            sums[j] += flag;
    }
}

// `width` 3-byte pixels of one row. Always inlined, so that each build of the
// rows in CompareRowsBgr.cpp compiles it for its own instruction set. When
// the map is written, returns how many of its pixels matched (every byte of
// a pixel gets the same flag, so a third of the flags added up). When
// `unmatched` is given, the row's unmatched pixels are also set there as
// bits, a tile at a time while its map is in the cache: a tile where no
// channel fails takes only zeros.
template <bool Accumulate, class Channel>
[[gnu::always_inline]] inline int64_t matchRowBgr(const Channel& rule, const uint8_t* first, const uint8_t* second,
                                                  uint8_t* map, int64_t width, uint64_t* unmatched = nullptr)
{
    static_assert(kTilePixels % kPixelsPerWord == 0, "a tile starts on a word");
    // Two bytes of margin on each side, so that pass 2 may read them.
    alignas(64) uint8_t flags[2 + kTileBytes + 2];
    flags[0] = flags[1] = 0;
    uint8_t* fails = flags + 2;
    // A tile adds at most kTileBytes / kBlockBytes = 32 to each sum.
    static_assert(kTileBytes / kBlockBytes < 256);
    int64_t matchedBytes = 0;

    const int64_t blockEnd = width / kBlockPixels * kBlockPixels;
    int64_t x = 0;
    while (x < blockEnd) {
        const int64_t pixels = std::min<int64_t>(kTilePixels, blockEnd - x);
        const int64_t bytes = pixels * kBgr;
        const uint8_t* a = first + x * kBgr;
        const uint8_t* b = second + x * kBgr;
        uint8_t* m = map + x * kBgr;

        uint8_t anyFails = 0;
        for (int64_t i = 0; i < bytes; ++i) {
            fails[i] = rule.fails(a[i], b[i]);
            anyFails |= fails[i];
        }
        if (anyFails == 0) {
            std::memset(m, 1, static_cast<std::size_t>(bytes));
            matchedBytes += bytes;
            if (unmatched != nullptr)
                std::fill(unmatched + x / kPixelsPerWord, unmatched + WordsForWidth(x + pixels), 0);
        } else {
            fails[bytes] = fails[bytes + 1] = 0;
            uint8_t sums[kBlockBytes] = {};
            for (int64_t block = 0; block < bytes; block += kBlockBytes)
                writeBlock<Accumulate>(fails + block, m + block, sums);
            for (uint8_t sum : sums)
                matchedBytes += sum;
            if (unmatched != nullptr)
                UnmatchedBitsOfMap(m, pixels, kBgr, unmatched + x / kPixelsPerWord);
        }
        x += pixels;
    }
    const int64_t matched =
        matchedBytes / kBgr + matchPixels<Accumulate>(rule, first, second, map, x, width, PixelSteps{kBgr, kBgr, kBgr});
    if (unmatched != nullptr)
        for (; x < width; ++x) { // the last pixels, fewer than a block
            uint64_t& word = unmatched[x / kPixelsPerWord];
            if (x % kPixelsPerWord == 0)
                word = 0;
            word |= uint64_t{map[kBgr * x] == 0} << (x % kPixelsPerWord);
        }
    return matched;
}

// For the neighbourhood method, a tile of map pixels [x0, x0 + pixels) of a
// row whose centre test is done (`pixels` a multiple of kBlockPixels, at most
// kTilePixels): out[j] is 1 wherever the pixel of byte j is decided, 0 where
// it is not. A pixel is decided when it matched at the centre, or when one
// of its channels fails against every candidate of its window (so no
// candidate can match it); the others need the full test. `firstRows` are
// the first image's rows above, at and below the map row (null where there
// is none), each `firstWidth` pixels from column 0; `second` and `map` start
// at column 0 too. Cheap where two pictures have nothing in common: every
// pixel is decided without looking at a window.
template <class Channel>
[[gnu::always_inline]] inline void undecidedTileBgr(const Channel& rule, const uint8_t* const firstRows[3],
                                                    int64_t firstWidth, const uint8_t* second, const uint8_t* map,
                                                    int64_t x0, int64_t pixels, uint8_t* out)
{
    alignas(64) uint8_t flags[2 + kTileBytes + 2];
    flags[0] = flags[1] = 0;
    uint8_t* failsAll = flags + 2;
    const int64_t bytes = pixels * kBgr;
    failsAll[bytes] = failsAll[bytes + 1] = 0;
    // A window clipped at the image's edge holds fewer candidates. Testing a
    // candidate twice changes nothing here, so a missing row is replaced by
    // the centre row, and a missing column by the pixel's own: inside the
    // image every pixel then has nine candidates at fixed offsets, which one
    // vector loop tests together.
    const uint8_t* rows[3] = {firstRows[0] != nullptr ? firstRows[0] : firstRows[1], firstRows[1],
                              firstRows[2] != nullptr ? firstRows[2] : firstRows[1]};
    const int64_t inside = std::max<int64_t>(x0, 1);
    const int64_t insideEnd = std::min<int64_t>(x0 + pixels, firstWidth - 1);
    const auto testPixel = [&](int64_t x) {
        const int64_t left = std::max<int64_t>(x - 1, 0), right = std::min<int64_t>(x + 1, firstWidth - 1);
        for (int k = 0; k < kBgr; ++k) {
            uint8_t fails = 1;
            for (const uint8_t* row : rows)
                for (int64_t cx = left; cx <= right; ++cx)
                    fails &= rule.fails(row[cx * kBgr + k], second[x * kBgr + k]);
            failsAll[(x - x0) * kBgr + k] = fails;
        }
    };
    for (int64_t x = x0; x < std::min(inside, x0 + pixels); ++x)
        testPixel(x);
    if (insideEnd > inside) {
        const uint8_t* c[9];
        for (int k = 0; k < 3; ++k)
            for (int dx = -1; dx <= 1; ++dx)
                c[k * 3 + dx + 1] = rows[k] + (inside + dx) * kBgr;
        const uint8_t* bb = second + inside * kBgr;
        uint8_t* f = failsAll + (inside - x0) * kBgr;
        for (int64_t i = 0; i < (insideEnd - inside) * kBgr; ++i) {
            uint8_t fails = 1;
#pragma GCC unroll 9
            for (int j = 0; j < 9; ++j)
                fails &= rule.fails(c[j][i], bb[i]);
            f[i] = fails;
        }
    }
    for (int64_t x = std::max(insideEnd, inside); x < x0 + pixels; ++x)
        testPixel(x);
    const uint8_t* m = map + x0 * kBgr;
    const auto& s = kPixelSpan.inPixel;
    for (int64_t block = 0; block < bytes; block += kBlockBytes) {
        const uint8_t* f = failsAll + block;
        for (int j = 0; j < kBlockBytes; ++j) {
            const uint8_t pixelFailsAll =
                f[j] | (f[j - 2] & s[0][j]) | (f[j - 1] & s[1][j]) | (f[j + 1] & s[3][j]) | (f[j + 2] & s[4][j]);
            out[block + j] = m[block + j] | (pixelFailsAll != 0);
        }
    }
}

inline constexpr int kBgra = 4;

// `width` 4-byte pixels of one row (pictures with alpha). No shuffles are
// needed here: the channel flags of a tile are formed byte by byte, then each
// pixel's four flags are read as one 32-bit word, and its map word is
// 0x01010101 where that word is 0. Both loops vectorise as they stand.
template <bool Accumulate, class Channel>
[[gnu::always_inline]] inline void matchRowBgra(const Channel& rule, const uint8_t* first, const uint8_t* second,
                                                uint8_t* map, int64_t width)
{
    constexpr int64_t kTile = 1024;
    alignas(64) uint8_t fails[kTile * kBgra];
    for (int64_t x = 0; x < width; x += kTile) {
        const int64_t pixels = std::min(kTile, width - x);
        const uint8_t* a = first + x * kBgra;
        const uint8_t* b = second + x * kBgra;
        uint8_t* m = map + x * kBgra;
        for (int64_t i = 0; i < pixels * kBgra; ++i)
            fails[i] = rule.fails(a[i], b[i]);
        for (int64_t p = 0; p < pixels; ++p) {
            uint32_t pixelFails;
            std::memcpy(&pixelFails, fails + p * kBgra, kBgra);
            uint32_t flag = pixelFails == 0 ? 0x01010101u : 0u;
            if constexpr (Accumulate) {
                uint32_t before;
                std::memcpy(&before, m + p * kBgra, kBgra);
                flag |= before;
            }
            std::memcpy(m + p * kBgra, &flag, kBgra);
        }
    }
}

// matchRowBgr and matchRowBgra for each rule and way of writing the engine
// uses, built for baseline x86-64 and for AVX2.
int64_t exactRowBgr(const uint8_t* first, const uint8_t* second, uint8_t* map, int64_t width);
// exactRowBgr that also sets the row's unmatched pixels as bits.
int64_t exactRowBgrBits(const uint8_t* first, const uint8_t* second, uint8_t* map, int64_t width,
                        uint64_t* unmatched);
int64_t tolerantRowBgr(uint8_t threshold, const uint8_t* first, const uint8_t* second, uint8_t* map, int64_t width);
void tolerantRowBgrAdd(uint8_t threshold, const uint8_t* first, const uint8_t* second, uint8_t* map, int64_t width);
void exactRowBgra(const uint8_t* first, const uint8_t* second, uint8_t* map, int64_t width);
void tolerantRowBgra(uint8_t threshold, const uint8_t* first, const uint8_t* second, uint8_t* map, int64_t width);
void tolerantRowBgraAdd(uint8_t threshold, const uint8_t* first, const uint8_t* second, uint8_t* map, int64_t width);
// undecidedTileBgr with the tolerant rule.
void undecidedTolerantBgr(uint8_t threshold, const uint8_t* const firstRows[3], int64_t firstWidth,
                          const uint8_t* second, const uint8_t* map, int64_t x0, int64_t pixels, uint8_t* out);

// `width` pixels from the given starts: the fast rows when all three images
// have 3-byte or all have 4-byte pixels. When the map is written, returns how
// many of its pixels matched; adding to it returns nothing of use.
template <bool Accumulate, class Channel>
int64_t matchSpan(const Channel& rule, const uint8_t* first, const uint8_t* second, uint8_t* map, int64_t width,
                  const PixelSteps& steps)
{
    static_assert(!(Accumulate && std::is_same_v<Channel, ExactChannel>), "the exact rule only writes");
    if (steps.first == kBgr && steps.second == kBgr && steps.map == kBgr) {
        if constexpr (std::is_same_v<Channel, ExactChannel>)
            return exactRowBgr(first, second, map, width);
        else if constexpr (Accumulate)
            tolerantRowBgrAdd(rule.threshold, first, second, map, width);
        else
            return tolerantRowBgr(rule.threshold, first, second, map, width);
        return 0;
    }
    if (steps.first == kBgra && steps.second == kBgra && steps.map == kBgra) {
        if constexpr (std::is_same_v<Channel, ExactChannel>)
            exactRowBgra(first, second, map, width);
        else if constexpr (Accumulate)
            tolerantRowBgraAdd(rule.threshold, first, second, map, width);
        else
            tolerantRowBgra(rule.threshold, first, second, map, width);
        return Accumulate ? 0 : CountMatchedInRow(map, static_cast<int32_t>(width), kBgra);
    }
    return matchPixels<Accumulate>(rule, first, second, map, 0, width, steps);
}

} // namespace engine
