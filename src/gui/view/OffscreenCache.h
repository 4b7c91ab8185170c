#pragma once
// What a pane class needs to paint: the extent of its picture and whether the
// picture is to be shown. It holds no pixels: every paint renders the exposed
// part straight from the store's buffers through the display snapshot. One
// per pane class, process-wide, so that the document's commands reach it
// without holding the pane.

#include <QRgb>
#include <QSize>

#include <cstdint>

// The background of every pane without an image and of the area outside one.
inline constexpr QRgb kPaneGrey = 0xFFC0C0C0; // RGB(192, 192, 192)

struct OffscreenCache {
    // What the pane shows and scrolls over while hasCache is 1.
    QSize extent;
    int hasCache = 0;
    // The picture has been painted: always for the image panes, after a
    // comparison for the map panes. While false the pane is plain grey.
    bool painted = false;

    bool showsPicture() const { return hasCache == 1 && painted; }
};

// Counts every rebuild and paint of any pane class: a picture made after a
// given count may differ from the one before it.
uint64_t PictureGeneration();
void AdvancePictureGeneration();
