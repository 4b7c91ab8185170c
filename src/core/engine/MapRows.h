#pragma once
// The comparison one map row at a time, from row pointers: what the cores
// run over whole images and what a caller streaming rows from files runs
// over blocks of rows. Map pixel x of the row is decided from the second
// image's pixel x and, for the neighbourhood method, the first image's
// pixels in the window around (x, y), clipped against the first image; all
// bytes of a map pixel become 1 when it matched and 0 when it did not.

#include <cstdint>

#include "engine/CompareSettings.h"
#include "engine/ImageDesc.h"
#include "engine/PixelRules.h"

// The rows of the first image a map row needs: the row itself and, for a
// window of radius 1, the rows above and below it (null where the image has
// none). Each holds `width` pixels of `bytesPerPixel` bytes.
struct FirstRows {
    const uint8_t* above = nullptr;
    const uint8_t* centre = nullptr;
    const uint8_t* below = nullptr;
    int32_t width = 0;
    int32_t bytesPerPixel = 0;
};

// Rows y - radius .. y + radius of a whole image; null for those outside it.
FirstRows FirstRowsOf(const ImageDesc& first, int64_t y, int32_t radius);

// One comparison's rule with its thresholds clamped once.
class MapRowComparer {
public:
    explicit MapRowComparer(const CompareSettings& settings);

    // How many rows above and below a map row the first image must supply: 1
    // for the neighbourhood method with a range of 1 or more, else 0.
    int32_t radius() const { return m_radius; }

    // Writes `mapWidth` pixels of a map row and returns how many matched.
    // `second` and `map` hold the row's pixels; steps gives the bytes per
    // pixel of each image. When `unmatched` is given, the row's unmatched
    // pixels are set there as bits too (WordsForWidth(mapWidth) words).
    int64_t compare(const FirstRows& first, const uint8_t* second, uint8_t* map, int32_t mapWidth,
                    const engine::PixelSteps& steps, uint64_t* unmatched = nullptr) const;

private:
    int64_t compareRow(const FirstRows& first, const uint8_t* second, uint8_t* map, int32_t mapWidth,
                       const engine::PixelSteps& steps) const;

    CompareMethod m_method;
    engine::TolerantChannel m_rule;
    int32_t m_radius;
};

// Whether some pixel of the first image's window of `radius` (0 or 1) around
// column x matches `centre` within the rule.
uint8_t SearchWindow(const FirstRows& first, int64_t x, int32_t radius, const uint8_t* centre,
                     const engine::TolerantChannel& rule);
