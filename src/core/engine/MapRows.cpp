#include "engine/MapRows.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "engine/CompareRows.h"

namespace {

using engine::PixelSteps;
using engine::TolerantChannel;

// The window offsets other than the centre, those that a picture moved by
// one pixel needs first. The clamped radius is 1 wherever they are used.
constexpr std::pair<int64_t, int64_t> kNeighbourOffsets[] = {{-1, 0}, {1, 0},  {0, -1}, {0, 1},
                                                            {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

const uint8_t* firstRowAt(const FirstRows& first, int64_t dy)
{
    return dy < 0 ? first.above : dy > 0 ? first.below : first.centre;
}

// Adds to map columns [from, to) the pixels that match the first image's
// pixel at offset (dx, dy): one tolerant test of the shifted first-image row
// against the second image's row. Columns whose shifted pixel lies outside the
// first image are left out, which clips the window as the search does.
void addOffsetMatches(const TolerantChannel& rule, const FirstRows& first, const uint8_t* second, uint8_t* map,
                      int64_t from, int64_t to, const PixelSteps& steps, int64_t dx, int64_t dy)
{
    const uint8_t* firstRow = firstRowAt(first, dy);
    const int64_t begin = std::max<int64_t>(from, -dx);
    const int64_t end = std::min<int64_t>(to, first.width - dx);
    if (firstRow == nullptr || end <= begin)
        return;
    engine::matchSpan<true>(rule, firstRow + (begin + dx) * steps.first, second + begin * steps.second,
                            map + begin * steps.map, end - begin, steps);
}

// Calls visit(x) for each map pixel of the row that holds 0, left to right,
// until visit returns false.
template <class Visit>
void forEachFailure(const uint8_t* mapRow, int32_t mapWidth, int32_t step, Visit visit)
{
    const auto rowLength = static_cast<std::size_t>(int64_t{mapWidth} * step);
    std::size_t offset = 0;
    while (offset < rowLength) {
        const void* zero = std::memchr(mapRow + offset, 0, rowLength - offset);
        if (zero == nullptr)
            return;
        const int64_t x = (static_cast<const uint8_t*>(zero) - mapRow) / step;
        if (!visit(x))
            return;
        offset = static_cast<std::size_t>((x + 1) * step);
    }
}

// Decides each failed pixel of map columns [from, to) by searching its
// window. Returns how many it matched.
int64_t searchFailures(const TolerantChannel& rule, const FirstRows& first, const uint8_t* second, uint8_t* map,
                       int64_t from, int64_t to, const PixelSteps& steps, int32_t radius)
{
    int64_t matched = 0;
    forEachFailure(map + from * steps.map, static_cast<int32_t>(to - from), steps.map, [&](int64_t i) {
        const int64_t x = from + i;
        if (SearchWindow(first, x, radius, second + x * steps.second, rule) != 0) {
            std::memset(map + x * steps.map, 1, static_cast<std::size_t>(steps.map));
            ++matched;
        }
        return true;
    });
    return matched;
}

// Tests columns [from, to) against the window offsets from `offset` on, one
// whole test after another. They only add matches, and after the last offset
// the columns are decided.
void testOffsetsFrom(std::size_t offset, const TolerantChannel& rule, const FirstRows& first, const uint8_t* second,
                     uint8_t* map, int64_t from, int64_t to, const PixelSteps& steps)
{
    for (; offset < std::size(kNeighbourOffsets); ++offset) {
        const auto& [dx, dy] = kNeighbourOffsets[offset];
        addOffsetMatches(rule, first, second, map, from, to, steps, dx, dy);
    }
}

// How many failed pixels a run of 3-byte map pixels holds: the engine writes
// the three bytes of a map pixel alike, so a third of the bytes that are 0.
// One vector pass, where looking for failures one by one would cost a call
// for each. The byte sums stay 8-bit, which the compiler vectorises well: a
// tile adds at most kTileBytes / 32 = 48 to each.
int64_t countFailuresBgr(const uint8_t* map, int64_t pixels)
{
    static_assert(engine::kTileBytes / 32 < 256);
    const int64_t bytes = pixels * engine::kBgr;
    uint8_t lanes[32] = {};
    int64_t i = 0;
    for (; i + 32 <= bytes; i += 32)
        for (int k = 0; k < 32; ++k)
            lanes[k] += map[i + k] == 0;
    int64_t zeros = 0;
    for (; i < bytes; ++i)
        zeros += map[i] == 0;
    for (uint8_t lane : lanes)
        zeros += lane;
    return zeros / engine::kBgr;
}

// A row of 3-byte pixels with many failures, a tile at a time. Returns how
// many pixels it matched.
//
// A picture moved by a pixel is decided by one or two whole-tile tests of
// the window offsets, after which few failures are left to search one by
// one. Where two pictures have nothing in common, the offsets help nothing:
// the pixels that no candidate can match (one of their channels fails
// against every candidate) are then set aside by one pass over the tile, and
// only the rest are searched, or tested offset by offset while many. Which
// of the two a tile tries first follows what served the tile before it.
int64_t decideManyFailuresBgr(const TolerantChannel& rule, const FirstRows& first, const uint8_t* second,
                              uint8_t* map, int32_t mapWidth, const PixelSteps& steps, int32_t radius)
{
    using engine::kBgr;
    const uint8_t* const rows[3] = {first.above, first.centre, first.below};
    const int64_t blockEnd = int64_t{mapWidth} / engine::kBlockPixels * engine::kBlockPixels;
    alignas(64) uint8_t decided[engine::kTileBytes];
    int64_t matched = 0;
    bool setAsideFirst = false;
    for (int64_t x0 = 0; x0 < blockEnd; x0 += engine::kTilePixels) {
        const int64_t pixels = std::min<int64_t>(engine::kTilePixels, blockEnd - x0);
        const int64_t few = pixels / 64 + 1;
        uint8_t* tile = map + x0 * kBgr;
        const int64_t failures = countFailuresBgr(tile, pixels);
        int64_t left = failures;
        std::size_t offset = 0;
        if (!setAsideFirst) {
            // Offsets one after another while they help.
            while (left > few && offset < std::size(kNeighbourOffsets)) {
                const auto& [dx, dy] = kNeighbourOffsets[offset++];
                addOffsetMatches(rule, first, second, map, x0, x0 + pixels, steps, dx, dy);
                const int64_t before = left;
                left = countFailuresBgr(tile, pixels);
                if (offset == 1 && left > before / 2) {
                    setAsideFirst = true;
                    break;
                }
            }
        }
        // What the tile matched is counted as it goes: its failures less
        // those left, and those its searches matched.
        if (setAsideFirst && left > few) {
            engine::undecidedTolerantBgr(rule.threshold, rows, first.width, second, map, x0, pixels, decided);
            const int64_t undecided = countFailuresBgr(decided, pixels);
            if (undecided > few) {
                // Many pixels might still match: the offsets are cheaper for them.
                testOffsetsFrom(offset, rule, first, second, map, x0, x0 + pixels, steps);
                setAsideFirst = false;
                left = countFailuresBgr(tile, pixels);
            } else if (undecided > 0) {
                forEachFailure(decided, static_cast<int32_t>(pixels), kBgr, [&](int64_t i) {
                    const int64_t x = x0 + i;
                    if (SearchWindow(first, x, radius, second + x * kBgr, rule) != 0) {
                        std::memset(map + x * kBgr, 1, kBgr);
                        --left;
                    }
                    return true;
                });
            }
        } else if (left > 0 && offset < std::size(kNeighbourOffsets)) {
            left -= searchFailures(rule, first, second, map, x0, x0 + pixels, steps, radius);
        }
        matched += failures - left;
    }
    return matched + searchFailures(rule, first, second, map, blockEnd, mapWidth, steps, radius);
}

// After the tolerant test of the row, every map pixel that failed it is
// decided again by its window. The window holds the first image's own pixel,
// so a pixel that passed the tolerant test matches in the neighbourhood too,
// and deciding only the failures gives the same map. Returns how many
// failures it matched.
// A few failures are searched one by one; many are decided in bulk.
int64_t decideFailedPixels(const TolerantChannel& rule, const FirstRows& first, const uint8_t* second, uint8_t* map,
                           int32_t mapWidth, const PixelSteps& steps, int32_t radius)
{
    const int64_t fewFailures = mapWidth / 64 + 1;
    int64_t failures = 0;
    forEachFailure(map, mapWidth, steps.map, [&](int64_t) { return ++failures <= fewFailures; });
    if (failures <= fewFailures)
        return searchFailures(rule, first, second, map, 0, mapWidth, steps, radius);
    if (steps.first == engine::kBgr && steps.second == engine::kBgr && steps.map == engine::kBgr)
        return decideManyFailuresBgr(rule, first, second, map, mapWidth, steps, radius);
    const int64_t before = CountMatchedInRow(map, mapWidth, steps.map);
    testOffsetsFrom(0, rule, first, second, map, 0, mapWidth, steps);
    return CountMatchedInRow(map, mapWidth, steps.map) - before;
}

} // namespace

FirstRows FirstRowsOf(const ImageDesc& first, int64_t y, int32_t radius)
{
    const auto rowIfInside = [&](int64_t row) { return row >= 0 && row < first.height ? first.row(row) : nullptr; };
    FirstRows rows;
    rows.centre = rowIfInside(y);
    if (radius > 0) {
        rows.above = rowIfInside(y - 1);
        rows.below = rowIfInside(y + 1);
    }
    rows.width = first.width;
    rows.bytesPerPixel = first.bytesPerPixel;
    return rows;
}

MapRowComparer::MapRowComparer(const CompareSettings& settings)
    : m_method(settings.method),
      m_rule{settings.method == CompareMethod::Exact ? uint8_t{0} : engine::clampLuminance(settings.luminance)},
      m_radius(settings.method == CompareMethod::Neighbourhood ? engine::clampRange(settings.range) : 0)
{
}

int64_t MapRowComparer::compare(const FirstRows& first, const uint8_t* second, uint8_t* map, int32_t mapWidth,
                                const PixelSteps& steps, uint64_t* unmatched) const
{
    const bool bgr = steps.first == engine::kBgr && steps.second == engine::kBgr && steps.map == engine::kBgr;
    if (m_method == CompareMethod::Exact && unmatched != nullptr && bgr)
        return engine::exactRowBgrBits(first.centre, second, map, mapWidth, unmatched);
    const int64_t matched = compareRow(first, second, map, mapWidth, steps);
    if (unmatched != nullptr) {
        if (matched == mapWidth)
            std::fill(unmatched, unmatched + WordsForWidth(mapWidth), 0);
        else
            UnmatchedBitsOfMap(map, mapWidth, steps.map, unmatched);
    }
    return matched;
}

int64_t MapRowComparer::compareRow(const FirstRows& first, const uint8_t* second, uint8_t* map, int32_t mapWidth,
                                   const PixelSteps& steps) const
{
    if (m_method == CompareMethod::Exact)
        return engine::matchSpan<false>(engine::ExactChannel{}, first.centre, second, map, mapWidth, steps);
    const int64_t matched = engine::matchSpan<false>(m_rule, first.centre, second, map, mapWidth, steps);
    if (m_radius == 0 || matched == mapWidth)
        return matched;
    return matched + decideFailedPixels(m_rule, first, second, map, mapWidth, steps, m_radius);
}

uint8_t SearchWindow(const FirstRows& first, int64_t x, int32_t radius, const uint8_t* centre,
                     const TolerantChannel& rule)
{
    const int64_t left = std::max<int64_t>(0, x - radius);
    const int64_t right = std::min<int64_t>(x + radius, int64_t{first.width} - 1);
    for (int64_t dy = -radius; dy <= radius; ++dy) {
        const uint8_t* row = firstRowAt(first, dy);
        if (row == nullptr)
            continue;
        for (int64_t cx = left; cx <= right; ++cx)
            if (engine::pixelMatches(rule, row + cx * first.bytesPerPixel, centre, first.bytesPerPixel))
                return 1;
    }
    return 0;
}
