// The difference rows are plain loops over whole rows that the compiler
// vectorises; reading three bytes a pixel takes byte shuffles that baseline
// x86-64 lacks, so the 3-byte loops are also built for SSSE3 and AVX2 and
// the loader picks the best for the machine.

#include "analysis/DifferenceRows.h"

#include <algorithm>
#include <cstring>

#include "analysis/ByteScan.h"
#include "platform/CpuClones.h"

namespace {

#define ORTLAN_DIFFERENCE_CLONES ORTLAN_CPU_CLONES("avx2", "ssse3", "default")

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

// A tile of pixels whose bytes are all equal, as most of a pair's are, is
// found by one contiguous test and written as zeros; the others take the
// per-pixel maximum.
ORTLAN_DIFFERENCE_CLONES
void largestDifferencesBgr(const uint8_t* __restrict a, const uint8_t* __restrict b, int64_t width,
                           uint8_t* __restrict out)
{
    constexpr int64_t kTile = 64;
    for (int64_t x0 = 0; x0 < width; x0 += kTile) {
        const int64_t count = std::min(kTile, width - x0);
        const uint8_t* ta = a + 3 * x0;
        const uint8_t* tb = b + 3 * x0;
        uint8_t* to = out + x0;
        uint8_t differs = 0;
        for (int64_t i = 0; i < 3 * count; ++i)
            differs |= static_cast<uint8_t>(ta[i] ^ tb[i]);
        if (differs == 0) {
            std::memset(to, 0, static_cast<std::size_t>(count));
            continue;
        }
        for (int64_t x = 0; x < count; ++x) {
            const uint8_t blue = absoluteDifference(ta[3 * x], tb[3 * x]);
            const uint8_t green = absoluteDifference(ta[3 * x + 1], tb[3 * x + 1]);
            const uint8_t red = absoluteDifference(ta[3 * x + 2], tb[3 * x + 2]);
            to[x] = std::max(blue, std::max(green, red));
        }
    }
}

void largestDifferences(const uint8_t* a, const uint8_t* b, int64_t width, int64_t bpp, uint8_t* out)
{
    if (bpp == 3) {
        largestDifferencesBgr(a, b, width, out);
        return;
    }
    for (int64_t x = 0; x < width; ++x)
        out[x] = pixelDifference(a + x * bpp, b + x * bpp, bpp);
}

ORTLAN_DIFFERENCE_CLONES
void lowerTo(uint8_t* __restrict values, const uint8_t* __restrict others, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
        values[i] = std::min(values[i], others[i]);
}

ORTLAN_DIFFERENCE_CLONES
int64_t countNonZero(const uint8_t* values, int64_t count)
{
    int64_t nonZero = 0;
    for (int64_t i = 0; i < count; ++i)
        nonZero += values[i] != 0;
    return nonZero;
}

const uint8_t* rowAt(const WindowRows& first, int dy)
{
    return dy < 0 ? first.above : dy > 0 ? first.below : first.centre;
}

// The window offsets other than the centre, those a picture moved by one
// pixel needs first.
constexpr int kNeighbourOffsets[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

// Pixels [x0, x1) one by one: each that is not yet 0 searches its window,
// stopping at a candidate that is equal.
void lowerByPixel(const WindowRows& first, const uint8_t* second, int64_t x0, int64_t x1, int64_t bpp,
                  uint8_t* differences)
{
    ForEachNonZero(differences, x0, x1, [&](int64_t x) {
        uint8_t& smallest = differences[x];
        for (const auto& [dx, dy] : kNeighbourOffsets) {
            const uint8_t* row = rowAt(first, dy);
            const int64_t cx = x + dx;
            if (row == nullptr || cx < 0 || cx >= first.width)
                continue;
            smallest = std::min(smallest, pixelDifference(row + cx * bpp, second + x * bpp, bpp));
            if (smallest == 0)
                return;
        }
    });
}

// Pixels [x0, x1) a window offset at a time, each a whole-span pass.
void lowerByOffset(const WindowRows& first, const uint8_t* second, int64_t x0, int64_t x1, int64_t bpp,
                   uint8_t* differences)
{
    uint8_t shifted[256];
    for (const auto& [dx, dy] : kNeighbourOffsets) {
        const uint8_t* row = rowAt(first, dy);
        const int64_t begin = std::max<int64_t>(x0, -dx);
        const int64_t end = std::min<int64_t>(x1, first.width - dx);
        if (row == nullptr || end <= begin)
            continue;
        largestDifferences(row + (begin + dx) * bpp, second + begin * bpp, end - begin, bpp, shifted);
        lowerTo(differences + begin, shifted, end - begin);
    }
}

} // namespace

void LargestDifferencesRow(const uint8_t* first, const uint8_t* second, int32_t width, int32_t bytesPerPixel,
                           uint8_t* out)
{
    largestDifferences(first, second, width, bytesPerPixel, out);
}

// Most pixels of most pairs are equal and are done at once. A tile with a
// few differing pixels searches their windows one by one; one with many (a
// moved or an unrelated picture) takes each window offset as a pass over the
// whole tile.
void WindowDifferencesRow(const WindowRows& first, const uint8_t* second, int32_t width, int32_t bytesPerPixel,
                          uint8_t* differences)
{
    constexpr int64_t kTile = 256;
    constexpr int64_t kFew = 24;
    for (int64_t x0 = 0; x0 < width; x0 += kTile) {
        const int64_t x1 = std::min<int64_t>(width, x0 + kTile);
        const int64_t differing = countNonZero(differences + x0, x1 - x0);
        if (differing == 0)
            continue;
        if (differing <= kFew)
            lowerByPixel(first, second, x0, x1, bytesPerPixel, differences);
        else
            lowerByOffset(first, second, x0, x1, bytesPerPixel, differences);
    }
}

// Most differences are 0: those are counted all at once, and only the others
// one by one. Ignored pixels are then taken out again.
void DifferenceHistogram::addRow(const uint8_t* differences, const uint8_t* ignored, int32_t width)
{
    int64_t nonZero = 0;
    ForEachNonZero(differences, 0, width, [&](int64_t x) {
        ++m_counts[static_cast<std::size_t>(x % kLanes)][differences[x]];
        ++nonZero;
    });
    m_counts[0][0] += width - nonZero;
    if (ignored != nullptr)
        ForEachNonZero(ignored, 0, width,
                       [&](int64_t x) { --m_counts[static_cast<std::size_t>(x % kLanes)][differences[x]]; });
}

void DifferenceHistogram::add(const DifferenceHistogram& other)
{
    for (std::size_t lane = 0; lane < kLanes; ++lane)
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
