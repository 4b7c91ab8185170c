/*
 * Compares whole images by checking the three of them once, then handing each map row to a
 * comparer built from the method and its thresholds. The three whole-image entry points differ
 * only in the settings they pass on. The single-pixel entry point bypasses the comparer and
 * searches the window directly.
 */
#include "engine/CompareCores.h"

#include "engine/CheckCompareImages.h"
#include "engine/MapRows.h"
#include "engine/PixelRules.h"

namespace {

// The shared refusals of the three cores: kCoreCompared when the traversal
// may run.
int precondition(const ImageDesc& first, const ImageDesc& second, const ImageDesc& map)
{
    if (first.pixels == nullptr)
        return kCoreRefused;
    return CheckCompareImages(first, second, map);
}

// Every map row, top to bottom.
int compareAllRows(const ImageDesc& first, const ImageDesc& second, const ImageDesc& map,
                   const CompareSettings& settings)
{
    const int check = precondition(first, second, map);
    if (check != kCoreCompared)
        return check;
    const MapRowComparer comparer(settings);
    const engine::PixelSteps steps{first.bytesPerPixel, second.bytesPerPixel, map.bytesPerPixel};
    // The check has bounded the map by both images, so the centre row and the second image's row
    // exist for every y. Only the neighbour rows can be missing, as above is at y = 0.
    for (int64_t y = 0; y < map.height; ++y)
        comparer.compare(FirstRowsOf(first, y, comparer.radius()), second.row(y), map.row(y), map.width, steps);
    return kCoreCompared;
}

} // namespace

int CompareExactCore(const ImageDesc& first, const ImageDesc& second, const ImageDesc& map)
{
    return compareAllRows(first, second, map, CompareSettings{CompareMethod::Exact, 0, 0});
}

int CompareTolerantCore(const ImageDesc& first, const ImageDesc& second, const ImageDesc& map,
                        int32_t luminanceThreshold)
{
    return compareAllRows(first, second, map, CompareSettings{CompareMethod::Tolerant, luminanceThreshold, 0});
}

int CompareNeighbourhoodCore(const ImageDesc& first, const ImageDesc& second, const ImageDesc& map,
                             int32_t luminanceThreshold, int32_t rangeThreshold)
{
    return compareAllRows(first, second, map,
                          CompareSettings{CompareMethod::Neighbourhood, luminanceThreshold, rangeThreshold});
}

int MatchInNeighbourhood(const ImageDesc& searched, int32_t x, int32_t y, int32_t radius, const uint8_t* centre,
                         int32_t luminanceThreshold)
{
    if (!searched.hasPixels() || centre == nullptr)
        return 0;
    const engine::TolerantChannel rule{engine::clampLuminance(luminanceThreshold)};
    // FirstRows holds one row on either side, so rows and columns must share the clamped radius. A
    // radius of 5 becomes 1, and at (0, 0) the search covers columns 0 to 1 of rows 0 and 1.
    const int32_t clamped = engine::clampRange(radius);
    return SearchWindow(FirstRowsOf(searched, y, clamped), x, clamped, centre, rule);
}
