#include "store/DisplaySnapshot.h"

DisplaySnapshotState DisplaySnapshot{};

void ClearSnapshot()
{
    DisplaySnapshot = DisplaySnapshotState{};
}

void TakeSnapshot()
{
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        DisplaySnapshot.state[slot] = ImageStore.state[slot];
        DisplaySnapshot.width[slot] = ImageStore.width[slot];
        DisplaySnapshot.height[slot] = ImageStore.height[slot];
        DisplaySnapshot.bytesPerPixel[slot] = ImageStore.bytesPerPixel[slot];
        DisplaySnapshot.rowBytes[slot] = ImageStore.rowBytes[slot];
        DisplaySnapshot.pixels[slot] = ImageStore.pixels[slot];
    }
    DisplaySnapshot.compared = 0;
}
