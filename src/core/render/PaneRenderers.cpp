// The four pane rules over a whole extent, a target row at a time.

#include "render/PaneRenderers.h"

#include "render/RenderRows.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>

namespace {

// One slot's buffer as the rules address it.
struct Plane {
    const uint8_t* pixels;
    int64_t rowBytes;
    int32_t bytesPerPixel;

    const uint8_t* row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y * rowBytes); }
};

Plane planeOf(const DisplaySnapshotState& snapshot, int slot)
{
    return Plane{snapshot.pixels[slot], snapshot.rowBytes[slot], snapshot.bytesPerPixel[slot]};
}

// The rows and columns a rule paints: its extent, never beyond the target.
// An extent of 0 or less in either direction paints nothing, and so does a
// slot whose pixels have no bytes or no buffer.
struct Extent {
    int width = 0;
    int height = 0;
};

Extent extentOf(const DisplaySnapshotState& snapshot, int slot, const PixelTarget& target,
                std::initializer_list<Plane> planes)
{
    for (const Plane& plane : planes)
        if (plane.pixels == nullptr || plane.bytesPerPixel < 1)
            return {};
    const int width = std::min(snapshot.width[slot], target.width());
    const int height = std::min(snapshot.height[slot], target.height());
    if (width <= 0 || height <= 0)
        return {};
    return {width, height};
}

} // namespace

void RenderSlotImage(const DisplaySnapshotState& snapshot, int slot, PixelTarget& target)
{
    const Plane image = planeOf(snapshot, slot);
    const Extent extent = extentOf(snapshot, slot, target, {image});
    for (int y = 0; y < extent.height; ++y)
        render_rows::SlotRow(image.row(y), image.bytesPerPixel, 1, target.Row(y), extent.width);
}

void RenderComparisonMap(const DisplaySnapshotState& snapshot, PixelTarget& target)
{
    const Plane map = planeOf(snapshot, SLOT_MAP);
    const Extent extent = extentOf(snapshot, SLOT_MAP, target, {map});
    for (int y = 0; y < extent.height; ++y)
        render_rows::MapRow(map.row(y), map.bytesPerPixel, 1, target.Row(y), extent.width);
}

void RenderMaskedImage(const DisplaySnapshotState& snapshot, PixelTarget& target)
{
    const Plane map = planeOf(snapshot, SLOT_MAP);
    const Plane first = planeOf(snapshot, SLOT_FIRST);
    const Extent extent = extentOf(snapshot, SLOT_MAP, target, {map, first});
    for (int y = 0; y < extent.height; ++y)
        render_rows::MaskedRow(map.row(y), map.bytesPerPixel, first.row(y), first.bytesPerPixel, 1, target.Row(y),
                               extent.width);
}
