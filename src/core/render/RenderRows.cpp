// The rows are plain loops that the compiler vectorises; reading three bytes
// per pixel needs byte shuffles that baseline x86-64 (SSE2) lacks, so on
// x86-64 they are also built for SSSE3 and AVX2 and the best one for the
// machine is picked once at load time.

#include "render/RenderRows.h"

#include "base/CpuClones.h"
#include "render/ChannelRules.h"
#include "render/PixelTarget.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

namespace render_rows {
namespace {

#define ORTLAN_VECTOR_CLONES ORTLAN_CPU_CLONES("avx2", "ssse3", "default")

// Channel k (0 blue, 1 green, 2 red) of a pixel of `bytesPerPixel` bytes. A
// pixel with fewer than three bytes repeats its last byte, so a rule never
// reads outside the pixel it paints.
inline uint8_t channel(const uint8_t* pixel, int32_t bytesPerPixel, int k)
{
    return pixel[std::min(k, bytesPerPixel - 1)];
}

// --- whole rows of 3-byte pixels ---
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
void slotRow3(const uint8_t* __restrict src, uint32_t* __restrict dst, int count)
{
    expandPixels3(src, dst, count);
}

ORTLAN_VECTOR_CLONES
void mapRow3(const uint8_t* __restrict map, uint32_t* __restrict dst, int count)
{
    uint8_t block[3 * kBlockPixels];
    for (int x0 = 0; x0 < count; x0 += kBlockPixels) {
        const int n = std::min(kBlockPixels, count - x0);
        const uint8_t* m = map + 3 * static_cast<std::ptrdiff_t>(x0);
        for (int i = 0; i < 3 * n; ++i)
            block[i] = MapChannel(m[i]);
        expandPixels3(block, dst + x0, n);
    }
}

ORTLAN_VECTOR_CLONES
void maskedRow3(const uint8_t* __restrict map, const uint8_t* __restrict image, uint32_t* __restrict dst, int count)
{
    uint8_t block[3 * kBlockPixels];
    for (int x0 = 0; x0 < count; x0 += kBlockPixels) {
        const int n = std::min(kBlockPixels, count - x0);
        const uint8_t* m = map + 3 * static_cast<std::ptrdiff_t>(x0);
        const uint8_t* p = image + 3 * static_cast<std::ptrdiff_t>(x0);
        for (int i = 0; i < 3 * n; ++i)
            block[i] = MaskedChannel(m[i], p[i]);
        expandPixels3(block, dst + x0, n);
    }
}

// Copies every step-th 3-byte pixel from `src` into `block`, `count` of them.
inline void gather3(const uint8_t* src, int step, uint8_t* block, int count)
{
    const std::ptrdiff_t stride = 3 * static_cast<std::ptrdiff_t>(step);
    for (int i = 0; i < count; ++i) {
        const uint8_t* p = src + i * stride;
        block[3 * i] = p[0];
        block[3 * i + 1] = p[1];
        block[3 * i + 2] = p[2];
    }
}

// Copies the 3-byte pixels at `columns` from `src` into `block`, `count` of them.
inline void gather3At(const uint8_t* src, const int32_t* columns, uint8_t* block, int count)
{
    for (int i = 0; i < count; ++i) {
        const uint8_t* p = src + 3 * static_cast<std::ptrdiff_t>(columns[i]);
        block[3 * i] = p[0];
        block[3 * i + 1] = p[1];
        block[3 * i + 2] = p[2];
    }
}

// --- any other pixel size ---

inline const uint8_t* pixelAt(const uint8_t* row, int32_t bytesPerPixel, int step, int i)
{
    return row + static_cast<std::ptrdiff_t>(i) * step * bytesPerPixel;
}

inline const uint8_t* columnAt(const uint8_t* row, int32_t bytesPerPixel, int32_t column)
{
    return row + static_cast<std::ptrdiff_t>(column) * bytesPerPixel;
}

void slotRowAny(const uint8_t* src, int32_t bpp, int step, uint32_t* dst, int count)
{
    for (int x = 0; x < count; ++x) {
        const uint8_t* p = pixelAt(src, bpp, step, x);
        dst[x] = PixelFromChannels(channel(p, bpp, 0), channel(p, bpp, 1), channel(p, bpp, 2));
    }
}

void mapRowAny(const uint8_t* map, int32_t bpp, int step, uint32_t* dst, int count)
{
    for (int x = 0; x < count; ++x) {
        const uint8_t* m = pixelAt(map, bpp, step, x);
        dst[x] = PixelFromChannels(MapChannel(channel(m, bpp, 0)), MapChannel(channel(m, bpp, 1)),
                                   MapChannel(channel(m, bpp, 2)));
    }
}

void maskedRowAny(const uint8_t* map, int32_t mapBpp, const uint8_t* image, int32_t imageBpp, int step,
                  uint32_t* dst, int count)
{
    for (int x = 0; x < count; ++x) {
        const uint8_t* m = pixelAt(map, mapBpp, step, x);
        const uint8_t* p = pixelAt(image, imageBpp, step, x);
        dst[x] = PixelFromChannels(MaskedChannel(channel(m, mapBpp, 0), channel(p, imageBpp, 0)),
                                   MaskedChannel(channel(m, mapBpp, 1), channel(p, imageBpp, 1)),
                                   MaskedChannel(channel(m, mapBpp, 2), channel(p, imageBpp, 2)));
    }
}

// One source plane: 3-byte pixels whole or sampled a block at a time
// through `fast`, any other size through `any`.
template <class Fast, class Any>
void oneSourceRow(const uint8_t* src, int32_t bytesPerPixel, int step, uint32_t* dst, int count, Fast fast, Any any)
{
    if (bytesPerPixel != 3) {
        any(src, bytesPerPixel, step, dst, count);
    } else if (step == 1) {
        fast(src, dst, count);
    } else {
        uint8_t block[3 * kBlockPixels];
        for (int x0 = 0; x0 < count; x0 += kBlockPixels) {
            const int n = std::min(kBlockPixels, count - x0);
            gather3(pixelAt(src, 3, step, x0), step, block, n);
            fast(block, dst + x0, n);
        }
    }
}

// One source plane at listed columns: 3-byte pixels gathered a block at a
// time through `fast`, any other size a pixel at a time through `any`.
template <class Fast, class Any>
void oneSourceRowAt(const uint8_t* src, int32_t bytesPerPixel, const int32_t* columns, uint32_t* dst, int count,
                    Fast fast, Any any)
{
    if (bytesPerPixel != 3) {
        for (int i = 0; i < count; ++i)
            any(columnAt(src, bytesPerPixel, columns[i]), bytesPerPixel, 1, dst + i, 1);
        return;
    }
    uint8_t block[3 * kBlockPixels];
    for (int x0 = 0; x0 < count; x0 += kBlockPixels) {
        const int n = std::min(kBlockPixels, count - x0);
        gather3At(src, columns + x0, block, n);
        fast(block, dst + x0, n);
    }
}

} // namespace

void SlotRow(const uint8_t* image, int32_t bytesPerPixel, int step, uint32_t* dst, int count)
{
    oneSourceRow(image, bytesPerPixel, step, dst, count, slotRow3, slotRowAny);
}

void MapRow(const uint8_t* map, int32_t bytesPerPixel, int step, uint32_t* dst, int count)
{
    oneSourceRow(map, bytesPerPixel, step, dst, count, mapRow3, mapRowAny);
}

void MaskedRow(const uint8_t* map, int32_t mapBytesPerPixel, const uint8_t* image, int32_t imageBytesPerPixel,
               int step, uint32_t* dst, int count)
{
    if (mapBytesPerPixel != 3 || imageBytesPerPixel != 3) {
        maskedRowAny(map, mapBytesPerPixel, image, imageBytesPerPixel, step, dst, count);
    } else if (step == 1) {
        maskedRow3(map, image, dst, count);
    } else {
        uint8_t mapBlock[3 * kBlockPixels];
        uint8_t imageBlock[3 * kBlockPixels];
        for (int x0 = 0; x0 < count; x0 += kBlockPixels) {
            const int n = std::min(kBlockPixels, count - x0);
            gather3(pixelAt(map, 3, step, x0), step, mapBlock, n);
            gather3(pixelAt(image, 3, step, x0), step, imageBlock, n);
            maskedRow3(mapBlock, imageBlock, dst + x0, n);
        }
    }
}

void SlotRowAt(const uint8_t* image, int32_t bytesPerPixel, const int32_t* columns, uint32_t* dst, int count)
{
    if (bytesPerPixel != 3 || count <= 0 || std::endian::native != std::endian::little) {
        oneSourceRowAt(image, bytesPerPixel, columns, dst, count, slotRow3, slotRowAny);
        return;
    }
    // Each pixel read as one word, its three bytes and the next pixel's
    // first, which is dropped: a word is read only for a column left of the
    // last one listed, so it never reaches past a pixel the list reads.
    const int32_t last = columns[count - 1];
    int i = 0;
    for (; i < count && columns[i] < last; ++i) {
        uint32_t word;
        std::memcpy(&word, image + 3 * static_cast<std::ptrdiff_t>(columns[i]), sizeof word);
        dst[i] = 0xFF000000u | (word & 0x00FFFFFFu);
    }
    for (; i < count; ++i) {
        const uint8_t* p = image + 3 * static_cast<std::ptrdiff_t>(columns[i]);
        dst[i] = PixelFromChannels(p[0], p[1], p[2]);
    }
}

void MapRowAt(const uint8_t* map, int32_t bytesPerPixel, const int32_t* columns, uint32_t* dst, int count)
{
    oneSourceRowAt(map, bytesPerPixel, columns, dst, count, mapRow3, mapRowAny);
}

void MaskedRowAt(const uint8_t* map, int32_t mapBytesPerPixel, const uint8_t* image, int32_t imageBytesPerPixel,
                 const int32_t* columns, uint32_t* dst, int count)
{
    if (mapBytesPerPixel != 3 || imageBytesPerPixel != 3) {
        for (int i = 0; i < count; ++i)
            maskedRowAny(columnAt(map, mapBytesPerPixel, columns[i]), mapBytesPerPixel,
                         columnAt(image, imageBytesPerPixel, columns[i]), imageBytesPerPixel, 1, dst + i, 1);
        return;
    }
    uint8_t mapBlock[3 * kBlockPixels];
    uint8_t imageBlock[3 * kBlockPixels];
    for (int x0 = 0; x0 < count; x0 += kBlockPixels) {
        const int n = std::min(kBlockPixels, count - x0);
        gather3At(map, columns + x0, mapBlock, n);
        gather3At(image, columns + x0, imageBlock, n);
        maskedRow3(mapBlock, imageBlock, dst + x0, n);
    }
}

} // namespace render_rows
