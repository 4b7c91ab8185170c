#pragma once
// How far apart two pictures are, pixel by pixel: the value behind the whole
// tolerance curve. A pixel's difference is the largest absolute difference of
// its channels; the tolerant method at luminance threshold T leaves exactly
// the pixels whose difference exceeds T unmatched (the exact method those
// above 0). For the neighbourhood method a pixel's difference is the smallest
// over the first image's window around it, clipped against the first image
// as the engine clips it, so the same rule holds for it.

#include <array>
#include <cstdint>

// The first image's rows around one map row: the row itself and, for a window
// of radius 1, the rows above and below (null where the image has none), each
// of `width` pixels.
struct WindowRows {
    const uint8_t* above = nullptr;
    const uint8_t* centre = nullptr;
    const uint8_t* below = nullptr;
    int32_t width = 0;
};

// out[x] = the largest |first - second| over the channels of pixel x, for
// `width` pixels of `bytesPerPixel` bytes.
void LargestDifferencesRow(const uint8_t* first, const uint8_t* second, int32_t width, int32_t bytesPerPixel,
                           uint8_t* out);

// For the neighbourhood method with a window of radius 1: turns `differences`,
// the row's own LargestDifferencesRow (first.centre against second), into the
// smallest difference between second[x] and any pixel of the first image's
// window around x.
void WindowDifferencesRow(const WindowRows& first, const uint8_t* second, int32_t width, int32_t bytesPerPixel,
                          uint8_t* differences);

// Pixels counted by their difference. Several lanes of counts, so that a row
// of equal values does not wait on one counter; read it through count().
class DifferenceHistogram {
public:
    // Adds `width` differences; a pixel whose `ignored` byte is not 0 is left
    // out (`ignored` may be null).
    void addRow(const uint8_t* differences, const uint8_t* ignored, int32_t width);
    void add(const DifferenceHistogram& other);
    int64_t count(int value) const;

private:
    static constexpr int kLanes = 4;
    std::array<std::array<int64_t, 256>, kLanes> m_counts{};
};

// Entry T: the pixels whose difference exceeds T, so those that would be
// unmatched at luminance threshold T.
using ToleranceCurve = std::array<int64_t, 256>;

ToleranceCurve CurveOf(const DifferenceHistogram& histogram);

// The smallest T whose entry is 0, or -1 when even 255 leaves some unmatched.
int SmallestPassingLuminance(const ToleranceCurve& curve);
