// The difference rows are plain loops that the compiler vectorises; reading
// three bytes a pixel takes byte shuffles that baseline x86-64 lacks, so the
// 3-byte loops are also built for SSSE3 and AVX2 and the loader picks the
// best for the machine.
//
// Rows are worked a word of 64 pixels at a time. A word whose pixels are all
// equal, as most of a pair's are, takes one contiguous test; one with a few
// differing pixels visits only those; only a word with many does the same
// work for every pixel.

#include "analysis/DifferenceRows.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "engine/BitRows.h"
#include "base/CpuClones.h"

namespace {

#define ORTLAN_DIFFERENCE_CLONES ORTLAN_CPU_CLONES("avx2", "ssse3", "default")

// Up to this many differing pixels in a word are visited one by one.
constexpr int kFewInWord = 12;

inline uint8_t absoluteDifference(uint8_t a, uint8_t b)
{
    return static_cast<uint8_t>(a > b ? a - b : b - a);
}

// The largest channel difference of one pixel of `bpp` bytes.
inline uint8_t pixelDifference(const uint8_t* a, const uint8_t* b, int64_t bpp)
{
    uint8_t largest = 0;
    for (int64_t k = 0; k < bpp; ++k)
        largest = std::max(largest, absoluteDifference(a[k], b[k]));
    return largest;
}

// The bits of the values of a word that are not 0.
inline uint64_t nonZeroOf(const uint8_t* values, int64_t count)
{
    alignas(8) uint8_t flags[kPixelsPerWord];
    for (int64_t i = 0; i < count; ++i)
        flags[i] = values[i] != 0;
    return PackFlags(flags, count);
}

// `count` (at most 64) 3-byte pixels into `out`; returns their non-zero bits.
// Always inlined, so that the whole words, most of a row, are compiled for
// their constant count.
[[gnu::always_inline]] inline uint64_t wordDifferencesBgr(const uint8_t* __restrict a, const uint8_t* __restrict b,
                                                          int64_t count, uint8_t* __restrict out)
{
    uint8_t differs = 0;
    for (int64_t i = 0; i < 3 * count; ++i)
        differs |= static_cast<uint8_t>(a[i] ^ b[i]);
    std::memset(out, 0, static_cast<std::size_t>(count));
    if (differs == 0)
        return 0;
    for (int64_t x = 0; x < count; ++x) {
        const uint8_t blue = absoluteDifference(a[3 * x], b[3 * x]);
        const uint8_t green = absoluteDifference(a[3 * x + 1], b[3 * x + 1]);
        const uint8_t red = absoluteDifference(a[3 * x + 2], b[3 * x + 2]);
        out[x] = std::max(blue, std::max(green, red));
    }
    return nonZeroOf(out, count);
}

// A whole row of 3-byte pixels, a word at a time.
ORTLAN_DIFFERENCE_CLONES
void rowDifferencesBgr(const uint8_t* a, const uint8_t* b, int64_t width, const DifferenceRow& out)
{
    int64_t x = 0, w = 0;
    for (; x + kPixelsPerWord <= width; x += kPixelsPerWord, ++w)
        out.nonZero[w] = wordDifferencesBgr(a + 3 * x, b + 3 * x, kPixelsPerWord, out.values + x);
    if (x < width)
        out.nonZero[w] = wordDifferencesBgr(a + 3 * x, b + 3 * x, width - x, out.values + x);
}

// A span of at most a word, as a window offset needs it.
ORTLAN_DIFFERENCE_CLONES
void spanDifferencesBgr(const uint8_t* a, const uint8_t* b, int64_t count, uint8_t* out)
{
    if (count == kPixelsPerWord)
        wordDifferencesBgr(a, b, kPixelsPerWord, out);
    else if (count > 0)
        wordDifferencesBgr(a, b, count, out);
}

// Pixels [begin, end) of any pixel size, without the bits.
void largestDifferences(const uint8_t* a, const uint8_t* b, int64_t begin, int64_t end, int64_t bpp, uint8_t* out)
{
    for (int64_t x = begin; x < end; ++x)
        out[x - begin] = pixelDifference(a + x * bpp, b + x * bpp, bpp);
}

ORTLAN_DIFFERENCE_CLONES
void lowerTo(uint8_t* __restrict values, const uint8_t* __restrict others, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
        values[i] = std::min(values[i], others[i]);
}

const uint8_t* rowAt(const WindowRows& first, int dy)
{
    return dy < 0 ? first.above : dy > 0 ? first.below : first.centre;
}

// The window offsets other than the centre, those a picture moved by one
// pixel needs first.
constexpr int kNeighbourOffsets[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

// Pixel x searches its window, stopping at a candidate that is equal.
void lowerPixel(const WindowRows& first, const uint8_t* second, int64_t x, int64_t bpp, uint8_t& smallest)
{
    for (const auto& [dx, dy] : kNeighbourOffsets) {
        const uint8_t* row = rowAt(first, dy);
        const int64_t cx = x + dx;
        if (row == nullptr || cx < 0 || cx >= first.width)
            continue;
        smallest = std::min(smallest, pixelDifference(row + cx * bpp, second + x * bpp, bpp));
        if (smallest == 0)
            return;
    }
}

// Pixels [x0, x1) a window offset at a time, each a pass over the span.
void lowerByOffset(const WindowRows& first, const uint8_t* second, int64_t x0, int64_t x1, int64_t bpp,
                   uint8_t* values)
{
    alignas(8) uint8_t shifted[kPixelsPerWord];
    for (const auto& [dx, dy] : kNeighbourOffsets) {
        const uint8_t* row = rowAt(first, dy);
        const int64_t begin = std::max<int64_t>(x0, -dx);
        const int64_t end = std::min<int64_t>(x1, first.width - dx);
        if (row == nullptr || end <= begin)
            continue;
        const uint8_t* shiftedRow = row + dx * bpp;
        if (bpp == 3)
            spanDifferencesBgr(shiftedRow + begin * 3, second + begin * 3, end - begin, shifted);
        else
            largestDifferences(shiftedRow, second, begin, end, bpp, shifted);
        lowerTo(values + begin, shifted, end - begin);
    }
}

ORTLAN_DIFFERENCE_CLONES
void bitsAbove(const DifferenceRow& row, int32_t width, uint8_t threshold, const uint64_t* ignored, uint64_t* bits)
{
    const std::size_t words = WordsForWidth(width);
    std::copy(row.nonZero, row.nonZero + words, bits);
    if (threshold != 0) {
        for (int64_t x = 0, w = 0; x < width; x += kPixelsPerWord, ++w) {
            if (bits[w] == 0)
                continue;
            const int64_t count = std::min<int64_t>(kPixelsPerWord, width - x);
            alignas(8) uint8_t flags[kPixelsPerWord];
            for (int64_t i = 0; i < count; ++i)
                flags[i] = row.values[x + i] > threshold;
            bits[w] = PackFlags(flags, count);
        }
    }
    if (ignored != nullptr)
        for (std::size_t w = 0; w < words; ++w)
            bits[w] &= ~ignored[w];
}

// Returns the zeros, which the caller adds once.
ORTLAN_CPU_CLONES("avx2", "default")
int64_t countRow(HistogramCounts& counts, const uint8_t* rowValues, const uint64_t* nonZero, const uint64_t* ignored,
                 int32_t width)
{
    int64_t zeros = 0;
    for (int64_t x = 0, w = 0; x < width; x += kPixelsPerWord, ++w) {
        const int64_t count = std::min<int64_t>(kPixelsPerWord, width - x);
        uint64_t counted = count == kPixelsPerWord ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
        if (ignored != nullptr)
            counted &= ~ignored[w];
        const uint64_t differing = nonZero[w] & counted;
        zeros += std::popcount(counted & ~differing);
        const uint8_t* values = rowValues + x;
        if (std::popcount(differing) > kFewInWord) {
            for (int64_t i = 0; i < count; ++i)
                counts[static_cast<std::size_t>(i % kHistogramLanes)][values[i]] += differing >> i & 1;
            continue;
        }
        ForEachBit(&differing, 1, [&](int64_t i) { ++counts[static_cast<std::size_t>(i % kHistogramLanes)][values[i]]; });
    }
    return zeros;
}

// The map's unmatched pixels, found a word at a time, then visited one by
// one, a fixed pixel size for the compiler where it can: their differences
// counted, their bits set. False past a few, with the bits of those counted
// so far.
template <class Bpp>
bool unmatchedOfMap(HistogramCounts& counts, const uint8_t* mapRow, const uint8_t* first, const uint8_t* second,
                    int64_t width, Bpp bpp, const uint8_t* ignored, uint64_t* bits, const uint64_t* given)
{
    // Past this many, looking for the unmatched pixels one by one costs more
    // than working the row out whole.
    const int64_t many = width / 16 + 1;
    const std::size_t words = WordsForWidth(static_cast<int32_t>(width));
    if (given != nullptr)
        std::copy(given, given + words, bits);
    else
        UnmatchedBitsOfMap(mapRow, width, bpp, bits);
    int64_t found = 0;
    for (std::size_t w = 0; w < words; ++w) {
        if (bits[w] == 0)
            continue;
        const auto x0 = static_cast<int64_t>(w) * kPixelsPerWord;
        if (ignored != nullptr)
            ForEachBit(&bits[w], 1, [&](int64_t i) {
                if (ignored[x0 + i] != 0)
                    bits[w] &= ~(uint64_t{1} << i);
            });
        found += CountBits(&bits[w], 1);
        if (found > many) {
            std::fill(bits + w, bits + words, 0);
            return false;
        }
        ForEachBit(&bits[w], 1, [&](int64_t i) {
            const int64_t x = x0 + i;
            ++counts[static_cast<std::size_t>(x % kHistogramLanes)][pixelDifference(first + x * bpp, second + x * bpp, bpp)];
        });
    }
    return true;
}

} // namespace

void LargestDifferencesRow(const uint8_t* first, const uint8_t* second, int32_t width, int32_t bytesPerPixel,
                           const DifferenceRow& out)
{
    if (bytesPerPixel == 3) {
        rowDifferencesBgr(first, second, width, out);
        return;
    }
    for (int64_t x = 0, w = 0; x < width; x += kPixelsPerWord, ++w) {
        const int64_t count = std::min<int64_t>(kPixelsPerWord, width - x);
        largestDifferences(first, second, x, x + count, bytesPerPixel, out.values + x);
        out.nonZero[w] = nonZeroOf(out.values + x, count);
    }
}

void WindowDifferencesRow(const WindowRows& first, const uint8_t* second, int32_t width, int32_t bytesPerPixel,
                          const DifferenceRow& row)
{
    for (int64_t x = 0, w = 0; x < width; x += kPixelsPerWord, ++w) {
        uint64_t& bits = row.nonZero[w];
        if (bits == 0)
            continue;
        const int64_t count = std::min<int64_t>(kPixelsPerWord, width - x);
        if (CountBits(&bits, 1) > kFewInWord) {
            lowerByOffset(first, second, x, x + count, bytesPerPixel, row.values);
            bits = nonZeroOf(row.values + x, count);
            continue;
        }
        ForEachBit(&bits, 1, [&](int64_t i) {
            uint8_t& value = row.values[x + i];
            lowerPixel(first, second, x + i, bytesPerPixel, value);
            if (value == 0)
                bits &= ~(uint64_t{1} << i);
        });
    }
}


// Most differences are 0: those are counted all at once from the bits, and
// only the others are visited; a word of many takes a branch-free pass.
void DifferenceHistogram::addRow(const DifferenceRow& row, const uint64_t* ignored, int32_t width)
{
    m_counts[0][0] += countRow(m_counts, row.values, row.nonZero, ignored, width);
}

bool DifferenceHistogram::addUnmatchedOfMap(const uint8_t* mapRow, const uint8_t* first, const uint8_t* second,
                                            int32_t width, int32_t bytesPerPixel, const uint8_t* ignored,
                                            uint64_t* bits, const uint64_t* given)
{
    const auto visit = [&](auto bpp) {
        return unmatchedOfMap(m_counts, mapRow, first, second, width, bpp, ignored, bits, given);
    };
    bool few = bytesPerPixel == 3   ? visit(std::integral_constant<int64_t, 3>())
               : bytesPerPixel == 4 ? visit(std::integral_constant<int64_t, 4>())
                                    : visit(int64_t{bytesPerPixel});
    if (!few) // what was added goes again
        ForEachBit(bits, WordsForWidth(width), [&](int64_t x) {
            --m_counts[static_cast<std::size_t>(x % kHistogramLanes)]
                      [pixelDifference(first + x * bytesPerPixel, second + x * bytesPerPixel, bytesPerPixel)];
        });
    return few;
}

void DifferenceHistogram::addAt(const uint64_t* pixels, const uint8_t* values, int32_t width)
{
    // Counted as the row's non-zero values: its zeros are not these pixels.
    countRow(m_counts, values, pixels, nullptr, width);
}

void BitsAbove(const DifferenceRow& row, int32_t width, uint8_t threshold, const uint64_t* ignored, uint64_t* bits)
{
    bitsAbove(row, width, threshold, ignored, bits);
}

void DifferenceHistogram::add(const DifferenceHistogram& other)
{
    for (std::size_t lane = 0; lane < kHistogramLanes; ++lane)
        for (std::size_t value = 0; value < 256; ++value)
            m_counts[lane][value] += other.m_counts[lane][value];
}

int64_t DifferenceHistogram::count(int value) const
{
    int64_t sum = 0;
    for (const auto& lane : m_counts)
        sum += lane[static_cast<std::size_t>(value)];
    return sum;
}

ToleranceCurve CurveOf(const DifferenceHistogram& histogram)
{
    ToleranceCurve curve{};
    int64_t above = 0;
    for (int t = 255; t >= 0; --t) {
        curve[static_cast<std::size_t>(t)] = above;
        above += histogram.count(t);
    }
    return curve;
}

int SmallestPassingLuminance(const ToleranceCurve& curve)
{
    for (int t = 0; t < 256; ++t)
        if (curve[static_cast<std::size_t>(t)] == 0)
            return t;
    return -1;
}
