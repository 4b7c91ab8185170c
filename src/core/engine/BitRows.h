#pragma once
// Rows of flags as bits, 64 pixels a word (bit x % 64 of word x / 64, the bits
// past a row's width clear), and visiting the few bytes of a row that are not
// 0: differing pixels among equal ones, ignored pixels among compared ones.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

inline constexpr int64_t kPixelsPerWord = 64;

// The 64-bit words a row of `width` pixels takes, one bit per pixel.
constexpr std::size_t WordsForWidth(int64_t width)
{
    return static_cast<std::size_t>((width + kPixelsPerWord - 1) / kPixelsPerWord);
}

// `count` (at most 64) flag bytes, each 0 or 1, as the low bits of a word:
// the byte first in memory to bit 0.
inline uint64_t PackFlags(const uint8_t* flags, int64_t count)
{
    uint64_t bits = 0;
    int64_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Eight flags at a time land each on its own bit of the top byte of
        // the product, with no carries.
        for (; i + 8 <= count; i += 8) {
            uint64_t word;
            std::memcpy(&word, flags + i, sizeof word);
            bits |= ((word * 0x0102040810204080ull) >> 56) << i;
        }
    }
    for (; i < count; ++i)
        bits |= uint64_t{flags[i]} << i;
    return bits;
}

// One bit per byte of a row of `width` bytes: set where the byte is not 0.
void NonZeroBits(const uint8_t* bytes, int64_t width, uint64_t* bits);

// The unmatched pixels of `width` map pixels of `bpp` bytes (every byte of a
// pixel alike, 0 where unmatched) as bits: WordsForWidth(width) words set.
void UnmatchedBitsOfMap(const uint8_t* map, int64_t width, int64_t bpp, uint64_t* bits);

// The number of bits set in `words` words.
int64_t CountBits(const uint64_t* bits, std::size_t words);

// Calls visit(i) for each i in [begin, end) whose byte is not 0, in order.
// Runs of zeros, most of such a row, are passed over 32 bytes at a time.
template <class Visit>
void ForEachNonZero(const uint8_t* bytes, int64_t begin, int64_t end, Visit visit)
{
    const auto visitWord = [&](int64_t i) {
        uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        if (word != 0)
            for (int64_t j = i; j < i + 8; ++j)
                if (bytes[j] != 0)
                    visit(j);
    };
    int64_t i = begin;
    for (; i + 32 <= end; i += 32) {
        uint64_t words[4];
        std::memcpy(words, bytes + i, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) == 0)
            continue;
        for (int64_t j = i; j < i + 32; j += 8)
            visitWord(j);
    }
    for (; i + 8 <= end; i += 8)
        visitWord(i);
    for (; i < end; ++i)
        if (bytes[i] != 0)
            visit(i);
}

// Calls visit(x) for each bit set in `words` words, in order, x counting from
// the first bit of the first word.
template <class Visit>
[[gnu::always_inline]] inline void ForEachBit(const uint64_t* bits, std::size_t words, Visit visit)
{
    for (std::size_t w = 0; w < words; ++w)
        for (uint64_t word = bits[w]; word != 0; word &= word - 1)
            visit(static_cast<int64_t>(w) * 64 + std::countr_zero(word));
}

// Of word w of a row of `words` words: the bits whose pixel has none of its
// eight neighbours set in the row itself or the rows above and below it
// (null: a row with no bit set).
inline uint64_t LonePixels(const uint64_t* above, const uint64_t* row, const uint64_t* below, std::size_t w,
                           std::size_t words)
{
    // The pixels left and right of a row's own, across the words' edges.
    const auto beside = [&](const uint64_t* r) {
        const uint64_t fromLeft = w > 0 ? r[w - 1] >> 63 : 0;
        const uint64_t fromRight = w + 1 < words ? r[w + 1] << 63 : 0;
        return r[w] << 1 | fromLeft | r[w] >> 1 | fromRight;
    };
    const auto near = [&](const uint64_t* r) { return r == nullptr ? 0 : r[w] | beside(r); };
    return row[w] & ~beside(row) & ~near(above) & ~near(below);
}

// LonePixels for every word of a row at once, into `lone` (another array):
// branch-free, in a loop the compiler vectorises, where a row with a few
// pixels here and there would mispredict a branch on every word.
void LonePixelsRow(const uint64_t* above, const uint64_t* row, const uint64_t* below, std::size_t words,
                   uint64_t* lone);
