#include "engine/CompareCores.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "engine/CheckCompareImages.h"
#include "engine/CompareRows.h"
#include "engine/PixelRules.h"

namespace {

using engine::TolerantChannel;

// The shared refusals of the three cores: -1 when the traversal may run.
int precondition(const ImageDesc& first, const ImageDesc& second, const ImageDesc& map)
{
    if (first.pixels == nullptr)
        return 0;
    return CheckCompareImages(first, second, map);
}

template <class Channel>
void matchAllRows(const Channel& rule, const ImageDesc& first, const ImageDesc& second, const ImageDesc& map)
{
    for (int64_t y = 0; y < map.height; ++y)
        engine::matchRow(rule, first, second, map, y);
}

// The window offsets other than the centre, those that a picture moved by
// one pixel needs first. The clamped radius is 1 wherever they are used.
constexpr std::pair<int64_t, int64_t> kNeighbourOffsets[] = {{-1, 0}, {1, 0},  {0, -1}, {0, 1},
                                                            {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};

// Adds to map row y the pixels that match the first image's pixel at offset
// (dx, dy): one whole-row tolerant test of the shifted first-image row against
// the second image's row. Columns whose shifted pixel lies outside the first
// image are left out, which clips the window as the search does.
void addOffsetMatches(const TolerantChannel& rule, const ImageDesc& first, const ImageDesc& second,
                      const ImageDesc& map, int64_t y, int64_t dx, int64_t dy)
{
    const int64_t cy = y + dy;
    const int64_t begin = std::max<int64_t>(0, -dx);
    const int64_t end = std::min<int64_t>(map.width, first.width - dx);
    if (cy < 0 || cy >= first.height || end <= begin)
        return;
    engine::matchSpan<true>(rule, first.pixels + cy * first.rowBytes + (begin + dx) * first.bytesPerPixel,
                            second.pixels + y * second.rowBytes + begin * second.bytesPerPixel,
                            map.pixels + y * map.rowBytes + begin * map.bytesPerPixel, end - begin,
                            engine::PixelSteps{first.bytesPerPixel, second.bytesPerPixel, map.bytesPerPixel});
}

// Calls visit(x) for each map pixel of the row that holds 0, left to right,
// until visit returns false.
template <class Visit>
void forEachFailure(const ImageDesc& map, int64_t y, Visit visit)
{
    const uint8_t* mapRow = map.pixels + y * map.rowBytes;
    const int64_t step = map.bytesPerPixel;
    const auto rowLength = static_cast<std::size_t>(map.width * step);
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

// After the tolerant test of row y, every map pixel that failed it is decided
// again by its window. The window holds the first image's own (x, y), so a
// pixel that passed the tolerant test matches in the neighbourhood too, and
// deciding only the failures gives the same map.
// A few failures are searched one by one. While a row has many (a moved or
// an unrelated picture), whole-row tests of one window offset after another
// are cheaper; they only add matches, and once few failures are left the
// search finishes them.
void decideFailedPixels(const TolerantChannel& rule, const ImageDesc& first, const ImageDesc& second,
                        const ImageDesc& map, int64_t y, int32_t radius)
{
    const int64_t fewFailures = map.width / 64 + 1;
    std::size_t offsetsTested = 0;
    for (; offsetsTested < std::size(kNeighbourOffsets); ++offsetsTested) {
        int64_t failures = 0;
        forEachFailure(map, y, [&](int64_t) { return ++failures <= fewFailures; });
        if (failures <= fewFailures)
            break;
        const auto& [dx, dy] = kNeighbourOffsets[offsetsTested];
        addOffsetMatches(rule, first, second, map, y, dx, dy);
    }
    if (offsetsTested == std::size(kNeighbourOffsets))
        return; // every offset tested: the row is decided
    const uint8_t* secondRow = second.pixels + y * second.rowBytes;
    uint8_t* mapRow = map.pixels + y * map.rowBytes;
    forEachFailure(map, y, [&](int64_t x) {
        if (engine::searchWindow(first, x, y, radius, secondRow + x * second.bytesPerPixel, rule) != 0)
            std::memset(mapRow + x * map.bytesPerPixel, 1, static_cast<std::size_t>(map.bytesPerPixel));
        return true;
    });
}

} // namespace

int CompareExactCore(const ImageDesc& first, const ImageDesc& second, const ImageDesc& map)
{
    const int check = precondition(first, second, map);
    if (check != -1)
        return check;
    matchAllRows(engine::ExactChannel{}, first, second, map);
    return -1;
}

int CompareTolerantCore(const ImageDesc& first, const ImageDesc& second, const ImageDesc& map,
                        int32_t luminanceThreshold)
{
    const int check = precondition(first, second, map);
    if (check != -1)
        return check;
    matchAllRows(TolerantChannel{engine::clampLuminance(luminanceThreshold)}, first, second, map);
    return -1;
}

int CompareNeighbourhoodCore(const ImageDesc& first, const ImageDesc& second, const ImageDesc& map,
                             int32_t luminanceThreshold, int32_t rangeThreshold)
{
    const int check = precondition(first, second, map);
    if (check != -1)
        return check;
    const TolerantChannel rule{engine::clampLuminance(luminanceThreshold)};
    const int32_t radius = engine::clampRange(rangeThreshold);
    if (radius == 0) {
        matchAllRows(rule, first, second, map);
        return -1;
    }
    // Deciding row y reads rows y - 1 to y + 1 of the first image, so it runs
    // once the tolerant test of row y + 1 has brought that row into the
    // cache. It touches no map row but y, so the order does not change the map.
    for (int64_t y = 0; y < map.height; ++y) {
        engine::matchRow(rule, first, second, map, y);
        if (y > 0)
            decideFailedPixels(rule, first, second, map, y - 1, radius);
    }
    decideFailedPixels(rule, first, second, map, int64_t{map.height} - 1, radius);
    return -1;
}

int MatchInNeighbourhood(const ImageDesc& searched, int32_t x, int32_t y, int32_t radius, const uint8_t* centre,
                         int32_t luminanceThreshold)
{
    if (searched.pixels == nullptr || searched.width <= 0 || searched.height <= 0 || searched.bytesPerPixel <= 0 ||
        searched.rowBytes <= 0 || centre == nullptr)
        return 0;
    const TolerantChannel rule{engine::clampLuminance(luminanceThreshold)};
    return engine::searchWindow(searched, x, y, engine::clampRange(radius), centre, rule);
}
