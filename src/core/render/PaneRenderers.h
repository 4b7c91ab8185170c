#pragma once
// The rules that turn the images and the comparison map into the panes'
// pictures. Each visits every pixel of its extent once, row by row, and
// writes it into the target, which must be at least as large as the extent.

#include "engine/ImageDesc.h"
#include "render/PixelTarget.h"

// Panes 1 and 2: the image's own pixels; extent = the image's size.
void RenderImage(const ImageDesc& image, PixelTarget& target);

// Pane 3: per channel 255 where the map byte is 1, else 0; extent = the map's size.
void RenderComparisonMap(const ImageDesc& map, PixelTarget& target);

// Pane 4: per channel the first image's byte where the map byte is 1, else 128;
// extent = the map's size.
void RenderMaskedImage(const ImageDesc& map, const ImageDesc& first, PixelTarget& target);
