#pragma once
// The map and masked pictures of a comparison, one row at a time from the
// pass's blocks, in the layout a file or a thumbnail takes: the map in
// 3 bytes a pixel (plain or three-state, ignored pixels blue); the masked
// picture in 3, or in 4 keeping the first image's alpha when asked.

#include <cstdint>
#include <vector>

#include "encode/PngEncoder.h"
#include "options/Options.h"
#include "stream/ComparePass.h"

enum class PictureKind { Map, Masked };

struct PictureStyle {
    PictureKind kind = PictureKind::Map;
    MapStyle mapStyle = MapStyle::Plain;
    bool keepAlpha = false; // the masked picture of pictures with alpha keeps it

    // The picture's bytes a pixel for pictures of `inBytes`.
    int32_t bytesPerPixel(int32_t inBytes) const
    {
        return kind == PictureKind::Masked && keepAlpha && inBytes == 4 ? 4 : 3;
    }
};

// Row i of `block` as the picture shows it, into `out`
// (block.mapWidth * style.bytesPerPixel(block.bytesPerPixel) bytes).
void RenderPictureRow(const RowBlock& block, int64_t i, const PictureStyle& style, uint8_t* out);


// Row i of the three-state map as indices into ThreeStatePalette(), one
// byte a pixel, block.mapWidth bytes: the palette holds the darkest colour
// first, so the smallest index of a square is its darkest pixel. With
// `twoStates` every matched pixel is white, without looking at the two
// images: the plain map, or the three-state map of an exact comparison,
// where every match is an equality.
inline constexpr uint8_t kUnmatchedIndex = 0;
inline constexpr uint8_t kIgnoredIndex = 1;
inline constexpr uint8_t kToleratedIndex = 2;
inline constexpr uint8_t kEqualIndex = 3;
void RenderThreeStateIndices(const RowBlock& block, int64_t i, bool twoStates, uint8_t* out);
std::vector<PngEncoder::Colour> ThreeStatePalette();

// The grey to lay over the first image to make the masked picture, as
// indices into OverlayPalette(): 1 where a pixel did not match (and is not
// ignored), 0 elsewhere.
// The overlay's two colours and their alphas: transparent, opaque grey.
std::vector<PngEncoder::Colour> OverlayPalette();
std::vector<uint8_t> OverlayAlphas();
