#include "engine/CheckCompareImages.h"

// Every size of an image must be positive. Zero means "no image"; a negative
// size would make the traversal step backwards out of the buffer (or, for a
// negative map size, report a comparison that wrote nothing).
int CheckCompareImages(const ImageDesc& first, const ImageDesc& second, const ImageDesc& map)
{
    // Rules in order; the first that fails refuses the comparison.
    if (!first.hasPositiveSizes() || !second.hasPixels() || !map.hasPixels())
        return kCoreRefused;
    if (map.width > first.width || map.width > second.width)
        return kCoreRefused;
    if (map.height > first.height || map.height > second.height)
        return kCoreRefused;
    if (first.bytesPerPixel != map.bytesPerPixel || second.bytesPerPixel != map.bytesPerPixel)
        return kCoreRefused;
    return kCoreCompared;
}
