// Level 0 is read from the map a row at a time; each level above is made from
// the one below, two rows ORed and every pair of bits of the result folded
// into one.

#include "analysis/MapPyramid.h"


#include "analysis/RegionOrder.h"
#include "base/CpuClones.h"
#include "engine/BitRows.h"

namespace {

// The even bits of x, each ORed with the odd bit above it, packed into the
// low 32 bits.
inline uint64_t foldPairs(uint64_t x)
{
    x = (x | x >> 1) & 0x5555555555555555ull;
    x = (x | x >> 1) & 0x3333333333333333ull;
    x = (x | x >> 2) & 0x0F0F0F0F0F0F0F0Full;
    x = (x | x >> 4) & 0x00FF00FF00FF00FFull;
    x = (x | x >> 8) & 0x0000FFFF0000FFFFull;
    return (x | x >> 16) & 0x00000000FFFFFFFFull;
}

// Row y of the level above from rows `top` and `bottom` (null past the end)
// of `words` words: `outWords` words.
ORTLAN_CPU_CLONES("avx2", "default")
void foldRows(const uint64_t* top, const uint64_t* bottom, std::size_t words, uint64_t* out, std::size_t outWords)
{
    for (std::size_t w = 0; w < outWords; ++w) {
        const std::size_t low = 2 * w;
        const std::size_t high = low + 1;
        uint64_t a = top[low];
        uint64_t b = high < words ? top[high] : 0;
        if (bottom != nullptr) {
            a |= bottom[low];
            b |= high < words ? bottom[high] : 0;
        }
        out[w] = foldPairs(a) | foldPairs(b) << 32;
    }
}

} // namespace

MapPyramid::MapPyramid(const ImageDesc& map)
{
    if (!map.hasPixels())
        return;
    Level& base = m_levels[0];
    base.width = map.width;
    base.height = map.height;
    base.words = WordsForWidth(map.width);
    base.bits.resize(base.words * static_cast<std::size_t>(map.height));
    for (int64_t y = 0; y < map.height; ++y)
        UnmatchedBits(map.row(y), map.width, map.bytesPerPixel, base.bits.data() + static_cast<std::size_t>(y) * base.words);
    for (int level = 1; level < kLevels; ++level)
        fold(level);
}

void MapPyramid::fold(int level)
{
    const Level& below = m_levels[static_cast<std::size_t>(level - 1)];
    Level& here = m_levels[static_cast<std::size_t>(level)];
    here.width = (below.width + 1) / 2;
    here.height = (below.height + 1) / 2;
    here.words = WordsForWidth(here.width);
    here.bits.resize(here.words * static_cast<std::size_t>(here.height));
    for (int32_t y = 0; y < here.height; ++y) {
        const uint64_t* top = below.bits.data() + static_cast<std::size_t>(2 * y) * below.words;
        const uint64_t* bottom = 2 * y + 1 < below.height ? top + below.words : nullptr;
        foldRows(top, bottom, below.words, here.bits.data() + static_cast<std::size_t>(y) * here.words, here.words);
    }
}

std::vector<Region> FindRegions(const MapPyramid& pyramid, std::stop_token stop)
{
    std::vector<Region> regions;
    if (pyramid.empty())
        return regions;
    // At most one region a pixel: room for them all at once, so that the list
    // never holds its old and new buffer together.
    int64_t unmatched = 0;
    for (int32_t y = 0; y < pyramid.height(0); ++y)
        unmatched += CountBits(pyramid.row(0, y), pyramid.wordsPerRow(0));
    regions.reserve(static_cast<std::size_t>(unmatched));
    RegionFinder finder(pyramid.width(0), 1, [&](const Region& region) { regions.push_back(region); });
    // Often enough to stop within a few milliseconds, seldom enough to cost nothing.
    constexpr int32_t kRowsBetweenChecks = 256;
    for (int32_t y = 0; y < pyramid.height(0); ++y) {
        if (y % kRowsBetweenChecks == 0 && stop.stop_requested())
            return regions;
        finder.addUnmatchedBits(pyramid.row(0, y));
    }
    finder.finish();
    SortInReadingOrder(regions);
    return regions;
}
