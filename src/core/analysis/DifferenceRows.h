#pragma once
// How far apart two pictures are, pixel by pixel: the value behind the whole
// tolerance curve. A pixel's difference is the largest absolute difference of
// its channels; the tolerant method at luminance threshold T leaves exactly
// the pixels whose difference exceeds T unmatched (the exact method those
// above 0). For the neighbourhood method a pixel's difference is the smallest
// over the first image's window around it, clipped against the first image
// as the engine clips it, so the same rule holds for it.
//
// Most pixels of most pairs are equal, so a row of differences carries a bit
// per pixel saying which are not 0, and the work after the first pass visits
// only those.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/BitRows.h"

// A row of differences: `values` holds one per pixel; bit x % 64 of
// nonZero[x / 64] is set exactly where values[x] is not 0, and the bits past
// the row's width are clear.
struct DifferenceRow {
    uint8_t* values;
    uint64_t* nonZero;
};

// The first image's rows around one map row: the row itself and, for a window
// of radius 1, the rows above and below (null where the image has none), each
// of `width` pixels.
struct WindowRows {
    const uint8_t* above = nullptr;
    const uint8_t* centre = nullptr;
    const uint8_t* below = nullptr;
    int32_t width = 0;
};

// The largest |first - second| over the channels of each of `width` pixels of
// `bytesPerPixel` bytes.
void LargestDifferencesRow(const uint8_t* first, const uint8_t* second, int32_t width, int32_t bytesPerPixel,
                           const DifferenceRow& out);

// For the neighbourhood method with a window of radius 1: turns `row`, the
// map row's own LargestDifferencesRow (first.centre against second), into the
// smallest difference between second[x] and any pixel of the first image's
// window around x.
void WindowDifferencesRow(const WindowRows& first, const uint8_t* second, int32_t width, int32_t bytesPerPixel,
                          const DifferenceRow& row);

// Bits of the pixels whose difference exceeds `threshold`, leaving out those
// set in `ignored` (null: none).
void BitsAbove(const DifferenceRow& row, int32_t width, uint8_t threshold, const uint64_t* ignored, uint64_t* bits);

// Several lanes of counts, so that a row of equal values does not wait on
// one counter.
inline constexpr int kHistogramLanes = 4;
using HistogramCounts = std::array<std::array<int64_t, 256>, kHistogramLanes>;

// Pixels counted by their difference; read it through count().
class DifferenceHistogram {
public:
    // Adds `width` differences, leaving out the pixels set in `ignored`
    // (null: none).
    void addRow(const DifferenceRow& row, const uint64_t* ignored, int32_t width);
    void add(const DifferenceHistogram& other);
    // Adds `count` differences of 0.
    void addZeros(int64_t count) { m_counts[0][0] += count; }
    // For a comparison whose map matched exactly the pixels whose difference
    // is 0 (the exact method, or the tolerant one at threshold 0), which adds
    // its matched pixels with addZeros:
    // Adds the differences of a row's unmatched pixels, found straight from
    // `mapRow` (every byte of a map pixel alike, 0 where unmatched), leaving
    // out those whose `ignored` byte is not 0 (null: none), and sets their
    // bits in `bits`, clearing the others. Most rows of most pairs have few;
    // a row with more than a few is better worked out whole, and is left
    // alone: false, nothing added. `given`, when not null, holds the map
    // row's unmatched pixels as bits already, and the map is not read.
    bool addUnmatchedOfMap(const uint8_t* mapRow, const uint8_t* first, const uint8_t* second, int32_t width,
                           int32_t bytesPerPixel, const uint8_t* ignored, uint64_t* bits,
                           const uint64_t* given = nullptr);
    // Adds the values of the pixels set in `pixels` only, of a row of
    // `width` values (a row worked out whole).
    void addAt(const uint64_t* pixels, const uint8_t* values, int32_t width);
    int64_t count(int value) const;

private:
    HistogramCounts m_counts{};
};

// Entry T: the pixels whose difference exceeds T, so those that would be
// unmatched at luminance threshold T.
using ToleranceCurve = std::array<int64_t, 256>;

ToleranceCurve CurveOf(const DifferenceHistogram& histogram);

// The smallest T whose entry is 0, or -1 when even 255 leaves some unmatched.
int SmallestPassingLuminance(const ToleranceCurve& curve);
