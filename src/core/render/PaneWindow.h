#pragma once
// The part of a pane's picture that is on screen, rendered on demand: the
// panes keep no picture of their own, and every paint renders the exposed
// rectangle from the images' buffers at the current zoom.

#include <cstdint>

#include "analysis/MapPyramid.h"
#include "engine/ImageDesc.h"
#include "render/PaneZoom.h"
#include "render/PixelTarget.h"

class ZoomedUnmatched;

// What a pane shows: the pictures of the four pane rules.
enum class PanePicture { FirstImage, SecondImage, ComparisonMap, MaskedImage };

// The images the panes' pictures are made from.
struct PaneImages {
    ImageDesc first;
    ImageDesc second;
    ImageDesc map;
    // The map's pyramid, when there is one of this map (of its size): below
    // 1:1 the map and masked pictures then show a device pixel unmatched
    // (black, grey) when any image pixel it covers is. Without it they show
    // one of the pixels, as the images do.
    const MapPyramid* unmatched = nullptr;
    // Those flags worked out before for a factor between powers; used when
    // they are of this zoom and of this map's size.
    const ZoomedUnmatched* zoomedUnmatched = nullptr;
};

// The image whose width and height a picture has: the map for the map's two
// pictures.
const ImageDesc& PictureImage(const PaneImages& images, PanePicture picture);

struct PaneWindow {
    PanePicture picture = PanePicture::FirstImage;
    PaneZoom zoom;
    // The device pixel of the zoomed picture at the target's top-left corner.
    int64_t left = 0;
    int64_t top = 0;
    // The target pixel outside the picture, and of the grid from 8x up.
    uint32_t background = 0;
    uint32_t grid = 0;
};

// Fills every pixel of the target: the zoomed picture where the target
// covers it, with the rule of the picture's pane, and the background
// elsewhere; from 8x up the grid on the first device row and column of every
// image pixel. A picture whose buffers are missing is all background. The
// caller makes sure the buffers are still there.
void RenderPaneWindow(const PaneImages& images, const PaneWindow& window, PixelTarget& target);
