#pragma once
// The four rules that turn the display snapshot into the panes' pictures.
// Each visits every pixel of its extent once, row by row, and writes it into
// the target, which must be at least as large as the extent. They read only
// pixels, width, height, bytesPerPixel and rowBytes of the snapshot.

#include "render/PixelTarget.h"
#include "store/DisplaySnapshot.h"

// Pane 1 (slot 1) and pane 2 (slot 2): the slot's own pixels; extent = the slot's size.
void RenderSlotImage(const DisplaySnapshotState& snapshot, int slot, PixelTarget& target);

// Pane 3: per channel 255 where the map byte is 1, else 0; extent = the map's size.
void RenderComparisonMap(const DisplaySnapshotState& snapshot, PixelTarget& target);

// Pane 4: per channel the first image's byte where the map byte is 1, else 128;
// extent = the map's size.
void RenderMaskedImage(const DisplaySnapshotState& snapshot, PixelTarget& target);
