#pragma once
// The panes' copy of the store's slot descriptions. It names the store's
// buffers but never owns them; the panes draw from it, never from the store.

#include <cstdint>

#include "render/PaneWindow.h"
#include "store/ImageStore.h"

struct DisplaySnapshotState {
    uint8_t* pixels[SLOT_COUNT];
    int32_t rowBytes[SLOT_COUNT];
    int32_t bytesPerPixel[SLOT_COUNT];
    int32_t height[SLOT_COUNT];
    int32_t width[SLOT_COUNT];
    int32_t state[SLOT_COUNT];
    int32_t compared;

    // The slot as the snapshot names it.
    ImageDesc image(int slot) const
    {
        return ImageDesc{pixels[slot], width[slot], height[slot], bytesPerPixel[slot], rowBytes[slot]};
    }
};

// The one snapshot of the process.
extern DisplaySnapshotState DisplaySnapshot;

// Every field to zero: null addresses, empty states, compared 0. Each pane
// does this when it is constructed.
void ClearSnapshot();

// True when the snapshot's slot names a buffer that the store still holds
// with the same geometry. A load refused for memory or abandoned by a read
// error releases the slot's buffer without a new snapshot: the snapshot's
// address then names freed memory, and nothing may read through it.
bool SnapshotSlotIsLive(int slot);

// Copies the slot descriptions (addresses, not pixels) from the store and
// sets compared to 0. Taken after every successful load; the slots' blocks
// are settled through `allocator`, the one they came from.
void TakeSnapshot(PixelAllocator& allocator = SystemPixelAllocator());

// The images the panes draw, as the snapshot names them.
PaneImages SnapshotImages();

// The slot whose buffer and size a pane picture has.
int PictureSlot(PanePicture picture);
