#include "engine/CompareCores.h"

#include <cstring>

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

// After the tolerant test of row y, every map pixel that failed it is decided
// again by a search of the first image's window. The window holds the first
// image's own (x, y), so a pixel that passed the tolerant test matches in the
// neighbourhood too, and searching only the failures gives the same map.
void searchFailedPixels(const TolerantChannel& rule, const ImageDesc& first, const ImageDesc& second,
                        const ImageDesc& map, int64_t y, int32_t radius)
{
    const uint8_t* secondRow = second.pixels + y * second.rowBytes;
    uint8_t* mapRow = map.pixels + y * map.rowBytes;
    const int64_t step = map.bytesPerPixel;
    const auto rowLength = static_cast<std::size_t>(map.width * step);
    std::size_t offset = 0;
    while (offset < rowLength) {
        const void* zero = std::memchr(mapRow + offset, 0, rowLength - offset);
        if (zero == nullptr)
            return;
        const int64_t x = (static_cast<const uint8_t*>(zero) - mapRow) / step;
        const uint8_t* centre = secondRow + x * second.bytesPerPixel;
        if (engine::searchWindow(first, x, y, radius, centre, rule) != 0)
            std::memset(mapRow + x * step, 1, static_cast<std::size_t>(step));
        offset = static_cast<std::size_t>((x + 1) * step);
    }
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
    // The search of row y reads rows y - 1 to y + 1 of the first image, so it
    // runs once the tolerant test of row y + 1 has brought that row into the
    // cache. It reads no map byte, so the order does not change the map.
    for (int64_t y = 0; y < map.height; ++y) {
        engine::matchRow(rule, first, second, map, y);
        if (y > 0)
            searchFailedPixels(rule, first, second, map, y - 1, radius);
    }
    searchFailedPixels(rule, first, second, map, int64_t{map.height} - 1, radius);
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
