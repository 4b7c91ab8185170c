/*
 * Stands between the compare commands and the comparison cores: each operation checks the three
 * descriptors, runs its core and reduces the core's result to 1 or 0. Thresholds are read from
 * ImageStore at the call, so changed settings apply from the next comparison.
 */
#include "doc/COrtlanDocIP.h"

#include "engine/CompareCores.h"
#include "store/ImageStore.h"

namespace {

// The operations refuse at once, calling nothing, when any value but
// first.pixels is zero.
bool anyValueZero(const ImageDesc& first, const ImageDesc& second, const ImageDesc& map)
{
    const auto zero = [](const ImageDesc& image) {
        return image.width == 0 || image.height == 0 || image.bytesPerPixel == 0 || image.rowBytes == 0;
    };
    // first.pixels is not tested here; runCompare checks that slot's pointer before it calls an
    // operation.
    return zero(first) || second.pixels == nullptr || zero(second) || map.pixels == nullptr || zero(map);
}

int operationResult(int coreResult)
{
    // Every code other than kCoreCompared becomes 0, which runCompare takes as a refusal, leaving
    // the compared flag as it was.
    return coreResult == kCoreCompared ? 1 : 0;
}

} // namespace

int COrtlanDocIP::CompareExact(const ImageDesc& first, const ImageDesc& second, const ImageDesc& map)
{
    if (anyValueZero(first, second, map))
        return 0;
    return operationResult(CompareExactCore(first, second, map));
}

int COrtlanDocIP::CompareTolerant(const ImageDesc& first, const ImageDesc& second, const ImageDesc& map)
{
    if (anyValueZero(first, second, map))
        return 0;
    return operationResult(CompareTolerantCore(first, second, map, ImageStore.luminanceThreshold));
}

int COrtlanDocIP::CompareNeighbourhood(const ImageDesc& first, const ImageDesc& second, const ImageDesc& map)
{
    if (anyValueZero(first, second, map))
        return 0;
    return operationResult(CompareNeighbourhoodCore(first, second, map, ImageStore.luminanceThreshold,
                                                     ImageStore.rangeThreshold));
}
