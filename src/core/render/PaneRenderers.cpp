// The pane rules over a whole extent, a target row at a time.

#include "render/PaneRenderers.h"

#include <algorithm>
#include <initializer_list>

#include "render/RenderRows.h"

namespace {

// The rows and columns a rule paints: the extent of `sized`, never beyond
// the target. An extent of 0 or less in either direction paints nothing, and
// so does an image whose pixels have no bytes or no buffer.
struct Extent {
    int width = 0;
    int height = 0;
};

Extent extentOf(const ImageDesc& sized, const PixelTarget& target, std::initializer_list<ImageDesc> images)
{
    for (const ImageDesc& image : images)
        if (image.pixels == nullptr || image.bytesPerPixel < 1)
            return {};
    const int width = std::min(sized.width, target.width());
    const int height = std::min(sized.height, target.height());
    if (width <= 0 || height <= 0)
        return {};
    return {width, height};
}

} // namespace

void RenderImage(const ImageDesc& image, PixelTarget& target)
{
    const Extent extent = extentOf(image, target, {image});
    for (int y = 0; y < extent.height; ++y)
        render_rows::SlotRow(image.row(y), image.bytesPerPixel, 1, target.Row(y), extent.width);
}

void RenderComparisonMap(const ImageDesc& map, PixelTarget& target)
{
    const Extent extent = extentOf(map, target, {map});
    for (int y = 0; y < extent.height; ++y)
        render_rows::MapRow(map.row(y), map.bytesPerPixel, 1, target.Row(y), extent.width);
}

void RenderMaskedImage(const ImageDesc& map, const ImageDesc& first, PixelTarget& target)
{
    const Extent extent = extentOf(map, target, {map, first});
    for (int y = 0; y < extent.height; ++y)
        render_rows::MaskedRow(map.row(y), map.bytesPerPixel, first.row(y), first.bytesPerPixel, 1, target.Row(y),
                               extent.width);
}
