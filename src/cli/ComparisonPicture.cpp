/*
 * Turns one row of a compared block into picture data. RenderPictureRow() writes whole pixels, for
 * the masked picture or for the map in either style; RenderThreeStateIndices() writes one palette
 * index a pixel, and ThreeStatePalette() supplies the colours for those indices. Both deal with
 * the ignored pixels last, over what the comparison gave. The overlay functions describe a
 * separate palette of two entries and its alphas.
 */
#include "ComparisonPicture.h"

#include "engine/BitRows.h"
#include "base/CpuClones.h"
#include "render/MapStyles.h"
#include "render/PictureRows.h"

void RenderPictureRow(const RowBlock& block, int64_t i, const PictureStyle& style, uint8_t* out)
{
    const int32_t in = block.bytesPerPixel;
    const uint8_t* map = block.map.row(i);
    // firstRow() is asked with y0 added, while the map, second and ignored rows are asked by i
    // alone.
    const uint8_t* first = block.firstRow(block.y0 + i);
    const uint8_t* ignored = block.ignoredRow(i);
    // A masked row returns early: its ignored pixels go through UnmaskIgnored() with the first
    // picture's row and are not painted in kIgnoredColour.
    if (style.kind == PictureKind::Masked) {
        const int32_t outBytes = style.bytesPerPixel(in);
        RenderMaskedRow(map, first, block.mapWidth, in, outBytes, out);
        if (ignored != nullptr)
            UnmaskIgnored(ignored, first, block.mapWidth, in, outBytes, out);
        return;
    }
    if (style.mapStyle == MapStyle::ThreeState)
        RenderThreeStateRow(map, first, block.second.row(i), block.mapWidth, in, out);
    else
        RenderMapRow(map, block.mapWidth, in, out);
    if (ignored != nullptr)
        PaintIgnoredBgr(ignored, block.mapWidth, kIgnoredColour, out);
}

namespace {

// Branch-free per pixel, so that the compiler vectorises the row. The
// engine writes every byte of a map pixel alike.
template <int Channels>
inline __attribute__((always_inline)) void threeStateIndices(const uint8_t* __restrict map, const uint8_t* __restrict first,
                       const uint8_t* __restrict second, int64_t width, uint8_t* __restrict out)
{
    for (int64_t x = 0; x < width; ++x) {
        const int64_t i = x * Channels;
        bool equal = true;
        // The channels are compared without an early exit, which keeps the loop free of branches.
        // With four channels the fourth byte counts as well.
        for (int k = 0; k < Channels; ++k)
            equal &= first[i + k] == second[i + k];
        // A map byte other than 1 gives 0, the unmatched entry. A match gives kToleratedIndex, or
        // one more when the pixels are equal, so the equal entry must come directly after the
        // tolerated one.
        out[x] = static_cast<uint8_t>((map[i] == 1) * (kToleratedIndex + equal));
    }
}

// The exact method matches exactly the equal pixels: nothing is tolerated.
// One routine for each pixel size, so that the compiler sees a fixed stride.
ORTLAN_CPU_CLONES("avx2", "default")
void exactIndices3(const uint8_t* __restrict map, int64_t width, uint8_t* __restrict out)
{
    for (int64_t x = 0; x < width; ++x)
        out[x] = static_cast<uint8_t>((map[3 * x] == 1) * kEqualIndex);
}

ORTLAN_CPU_CLONES("avx2", "default")
void exactIndices4(const uint8_t* __restrict map, int64_t width, uint8_t* __restrict out)
{
    for (int64_t x = 0; x < width; ++x)
        out[x] = static_cast<uint8_t>((map[4 * x] == 1) * kEqualIndex);
}

ORTLAN_CPU_CLONES("avx2", "default")
void threeStateIndices3(const uint8_t* __restrict map, const uint8_t* __restrict first,
                        const uint8_t* __restrict second, int64_t width, uint8_t* __restrict out)
{
    threeStateIndices<3>(map, first, second, width, out);
}

ORTLAN_CPU_CLONES("avx2", "default")
void threeStateIndices4(const uint8_t* __restrict map, const uint8_t* __restrict first,
                        const uint8_t* __restrict second, int64_t width, uint8_t* __restrict out)
{
    threeStateIndices<4>(map, first, second, width, out);
}

} // namespace

void RenderThreeStateIndices(const RowBlock& block, int64_t i, bool twoStates, uint8_t* out)
{
    const uint8_t* map = block.map.row(i);
    const uint8_t* first = block.firstRow(block.y0 + i);
    const uint8_t* second = block.second.row(i);
    const bool four = block.bytesPerPixel == 4;
    // With twoStates each match counts as equal and the pixels of the two pictures are not
    // compared, so it suits only a map made by the exact method.
    if (twoStates)
        (four ? exactIndices4 : exactIndices3)(map, block.mapWidth, out);
    else
        (four ? threeStateIndices4 : threeStateIndices3)(map, first, second, block.mapWidth, out);
    // Replaces the index whatever the comparison gave, so it must come after the routines above.
    if (const uint8_t* ignored = block.ignoredRow(i); ignored != nullptr)
        ForEachNonZero(ignored, 0, block.mapWidth, [&](int64_t x) { out[x] = kIgnoredIndex; });
}

std::vector<PngEncoder::Colour> ThreeStatePalette()
{
    std::vector<PngEncoder::Colour> palette;
    // The position in this list is the index: unmatched 0, ignored 1, tolerated 2, equal 3. The
    // order must agree with the index constants.
    for (const BgrColour& c : {kUnmatchedColour, kIgnoredColour, kToleratedColour, kEqualColour})
        palette.push_back({c.blue, c.green, c.red});
    return palette;
}

std::vector<PngEncoder::Colour> OverlayPalette()
{
    return {{0, 0, 0}, {128, 128, 128}};
}

std::vector<uint8_t> OverlayAlphas()
{
    // One alpha for each entry of OverlayPalette(), in the same order: 0 makes the black
    // transparent and 255 the grey opaque.
    return {0, 255};
}
