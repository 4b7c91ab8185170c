// The four pane rules, written a whole target row at a time.
//
// Each rule has a fast row routine for the store's 3-byte pixels and a generic
// one for any other pixel size. The fast routines are plain loops that the
// compiler vectorises; reading three bytes per pixel needs byte shuffles that
// baseline x86-64 (SSE2) lacks, so on x86-64 they are also built for SSSE3 and
// AVX2 and the best one for the machine is picked once at load time.

#include "render/PaneRenderers.h"

#include "platform/CpuClones.h"
#include "render/ChannelRules.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace {

#define ORTLAN_VECTOR_CLONES ORTLAN_CPU_CLONES("avx2", "ssse3", "default")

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

// Channel k (0 blue, 1 green, 2 red) of a pixel of `bytesPerPixel` bytes. A
// pixel with fewer than three bytes repeats its last byte, so a rule never
// reads outside the pixel it paints.
inline uint8_t channel(const uint8_t* pixel, int32_t bytesPerPixel, int k)
{
    return pixel[std::min(k, bytesPerPixel - 1)];
}

// --- fast rows: 3 bytes per pixel ---
//
// The map and masked rules decide each byte by itself, so they first work on
// the row's bytes as one contiguous run (a block at a time, kept in the
// cache) and then spread the result into target pixels like an image row.

constexpr int kBlockPixels = 128;

inline void expandPixels3(const uint8_t* __restrict src, uint32_t* __restrict dst, int count)
{
    for (int x = 0; x < count; ++x)
        dst[x] = PixelFromChannels(src[3 * x], src[3 * x + 1], src[3 * x + 2]);
}

ORTLAN_VECTOR_CLONES
void slotRow3(const uint8_t* __restrict src, uint32_t* __restrict dst, int width)
{
    expandPixels3(src, dst, width);
}

ORTLAN_VECTOR_CLONES
void mapRow3(const uint8_t* __restrict map, uint32_t* __restrict dst, int width)
{
    uint8_t block[3 * kBlockPixels];
    for (int x0 = 0; x0 < width; x0 += kBlockPixels) {
        const int count = std::min(kBlockPixels, width - x0);
        const uint8_t* m = map + 3 * static_cast<std::ptrdiff_t>(x0);
        for (int i = 0; i < 3 * count; ++i)
            block[i] = MapChannel(m[i]);
        expandPixels3(block, dst + x0, count);
    }
}

ORTLAN_VECTOR_CLONES
void maskedRow3(const uint8_t* __restrict map, const uint8_t* __restrict image, uint32_t* __restrict dst, int width)
{
    uint8_t block[3 * kBlockPixels];
    for (int x0 = 0; x0 < width; x0 += kBlockPixels) {
        const int count = std::min(kBlockPixels, width - x0);
        const uint8_t* m = map + 3 * static_cast<std::ptrdiff_t>(x0);
        const uint8_t* p = image + 3 * static_cast<std::ptrdiff_t>(x0);
        for (int i = 0; i < 3 * count; ++i)
            block[i] = MaskedChannel(m[i], p[i]);
        expandPixels3(block, dst + x0, count);
    }
}

// --- generic rows: any pixel size of at least one byte ---

void slotRowAny(const uint8_t* src, int32_t bpp, uint32_t* dst, int width)
{
    for (int x = 0; x < width; ++x) {
        const uint8_t* p = src + static_cast<std::ptrdiff_t>(x) * bpp;
        dst[x] = PixelFromChannels(channel(p, bpp, 0), channel(p, bpp, 1), channel(p, bpp, 2));
    }
}

void mapRowAny(const uint8_t* map, int32_t bpp, uint32_t* dst, int width)
{
    for (int x = 0; x < width; ++x) {
        const uint8_t* m = map + static_cast<std::ptrdiff_t>(x) * bpp;
        dst[x] = PixelFromChannels(MapChannel(channel(m, bpp, 0)), MapChannel(channel(m, bpp, 1)),
                                   MapChannel(channel(m, bpp, 2)));
    }
}

void maskedRowAny(const uint8_t* map, int32_t mapBpp, const uint8_t* image, int32_t imageBpp, uint32_t* dst,
                  int width)
{
    for (int x = 0; x < width; ++x) {
        const uint8_t* m = map + static_cast<std::ptrdiff_t>(x) * mapBpp;
        const uint8_t* p = image + static_cast<std::ptrdiff_t>(x) * imageBpp;
        dst[x] = PixelFromChannels(MaskedChannel(channel(m, mapBpp, 0), channel(p, imageBpp, 0)),
                                   MaskedChannel(channel(m, mapBpp, 1), channel(p, imageBpp, 1)),
                                   MaskedChannel(channel(m, mapBpp, 2), channel(p, imageBpp, 2)));
    }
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
    for (int y = 0; y < extent.height; ++y) {
        if (image.bytesPerPixel == 3)
            slotRow3(image.row(y), target.Row(y), extent.width);
        else
            slotRowAny(image.row(y), image.bytesPerPixel, target.Row(y), extent.width);
    }
}

void RenderComparisonMap(const DisplaySnapshotState& snapshot, PixelTarget& target)
{
    const Plane map = planeOf(snapshot, SLOT_MAP);
    const Extent extent = extentOf(snapshot, SLOT_MAP, target, {map});
    for (int y = 0; y < extent.height; ++y) {
        if (map.bytesPerPixel == 3)
            mapRow3(map.row(y), target.Row(y), extent.width);
        else
            mapRowAny(map.row(y), map.bytesPerPixel, target.Row(y), extent.width);
    }
}

void RenderMaskedImage(const DisplaySnapshotState& snapshot, PixelTarget& target)
{
    const Plane map = planeOf(snapshot, SLOT_MAP);
    const Plane first = planeOf(snapshot, SLOT_FIRST);
    const Extent extent = extentOf(snapshot, SLOT_MAP, target, {map, first});
    for (int y = 0; y < extent.height; ++y) {
        if (map.bytesPerPixel == 3 && first.bytesPerPixel == 3)
            maskedRow3(map.row(y), first.row(y), target.Row(y), extent.width);
        else
            maskedRowAny(map.row(y), map.bytesPerPixel, first.row(y), first.bytesPerPixel, target.Row(y),
                         extent.width);
    }
}
