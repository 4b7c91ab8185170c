#pragma once
// The unmatched pixels of a comparison map as bits, level 0 one bit a pixel,
// and the same folded by 2 x 2 again and again: a bit of level k stands for a
// block of 2^k x 2^k pixels and is set when any pixel in it is unmatched. A
// zoomed-out picture of the map takes its device pixels straight from the
// level of its zoom, so no difference vanishes however far out, and a
// region search reads level 0 instead of the map's bytes. About 1.33 bits a
// pixel in all: 11 MB for 64 megapixels.

#include <array>
#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <vector>

#include "analysis/RegionFinder.h"
#include "engine/ImageDesc.h"

class MapPyramid {
public:
    // Levels 0 (1:1) to 6 (a bit for 64 x 64 pixels).
    static constexpr int kLevels = 7;

    // Of a map whose pixel is matched when every byte of it is 1. A map
    // without a buffer or with a size that is not positive has no levels.
    explicit MapPyramid(const ImageDesc& map);

    bool empty() const { return m_levels[0].width == 0; }
    // Bits per row and rows of a level: the map's size divided by 2^level,
    // rounded up.
    int32_t width(int level) const { return m_levels[static_cast<std::size_t>(level)].width; }
    int32_t height(int level) const { return m_levels[static_cast<std::size_t>(level)].height; }
    std::size_t wordsPerRow(int level) const { return m_levels[static_cast<std::size_t>(level)].words; }
    // Row y (0 = top) of a level: bit x % 64 of word x / 64, bits past the
    // width clear.
    const uint64_t* row(int level, int64_t y) const
    {
        const Level& l = m_levels[static_cast<std::size_t>(level)];
        return l.bits.data() + static_cast<std::size_t>(y) * l.words;
    }
    // Whether bit x of a level's row y is set.
    bool at(int level, int64_t x, int64_t y) const { return (row(level, y)[x / 64] >> (x % 64)) & 1u; }

private:
    struct Level {
        int32_t width = 0;
        int32_t height = 0;
        std::size_t words = 0;
        std::vector<uint64_t> bits;
    };
    void fold(int level);

    std::array<Level, kLevels> m_levels;
};

// Every region of the pyramid's map, in reading order of their top-left
// corners, as FindRegions gives them from the map. Stops early with whatever
// it has found when `stop` is requested.
std::vector<Region> FindRegions(const MapPyramid& pyramid, std::stop_token stop = {});
