#include "engine/CheckCompareImages.h"

namespace {

// The four sizes of an image must all be positive. Zero means "no image";
// a negative size would make the traversal step backwards out of the buffer
// (or, for a negative map size, report a comparison that wrote nothing).
bool hasPositiveSizes(const ImageDesc& image)
{
    return image.width > 0 && image.height > 0 && image.bytesPerPixel > 0 && image.rowBytes > 0;
}

} // namespace

int CheckCompareImages(const ImageDesc& first, const ImageDesc& second, const ImageDesc& map)
{
    // Rules in order; the first that fails refuses the comparison.
    if (!hasPositiveSizes(first) || second.pixels == nullptr || !hasPositiveSizes(second) ||
        map.pixels == nullptr || !hasPositiveSizes(map))
        return 0;
    if (map.width > first.width || map.width > second.width)
        return 0;
    if (map.height > first.height || map.height > second.height)
        return 0;
    if (first.bytesPerPixel != map.bytesPerPixel || second.bytesPerPixel != map.bytesPerPixel)
        return 0;
    return -1;
}
