#include "ComparisonPicture.h"

#include "render/MapStyles.h"
#include "render/PictureRows.h"

void RenderPictureRow(const RowBlock& block, int64_t i, const PictureStyle& style, uint8_t* out)
{
    const int32_t in = block.bytesPerPixel;
    const uint8_t* map = block.map.row(i);
    const uint8_t* first = block.firstRow(block.y0 + i);
    const uint8_t* ignored = block.ignoredRow(i);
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

std::vector<PngEncoder::Colour> MapPalette()
{
    std::vector<PngEncoder::Colour> palette;
    for (const BgrColour& c : {kEqualColour, kUnmatchedColour, kToleratedColour, kIgnoredColour})
        palette.push_back({c.blue, c.green, c.red});
    return palette;
}

void RenderOverlayIndices(const RowBlock& block, int64_t i, uint8_t* out)
{
    // The engine writes every byte of a map pixel alike.
    const uint8_t* map = block.map.row(i);
    const uint8_t* ignored = block.ignoredRow(i);
    const int32_t step = block.bytesPerPixel;
    for (int64_t x = 0; x < block.mapWidth; ++x)
        out[x] = map[x * step] != 1;
    if (ignored != nullptr)
        for (int64_t x = 0; x < block.mapWidth; ++x)
            out[x] = static_cast<uint8_t>(out[x] & (ignored[x] == 0));
}

std::vector<PngEncoder::Colour> OverlayPalette()
{
    return {{0, 0, 0}, {128, 128, 128}};
}

std::vector<uint8_t> OverlayAlphas()
{
    return {0, 255};
}
