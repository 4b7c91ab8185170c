/*
 * Copies the store's slot descriptions into one process-wide record and later checks that record
 * against the store. Only addresses are copied, so releasing or replacing a slot's buffer in the
 * store leaves the copy stale until the next snapshot.
 */
#include "store/DisplaySnapshot.h"

DisplaySnapshotState DisplaySnapshot{};

void ClearSnapshot()
{
    DisplaySnapshot = DisplaySnapshotState{};
}

void TakeSnapshot(PixelAllocator& allocator)
{
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        // A snapshot follows every successful load: from here on the slots
        // are only read until the next comparison rewrites the map.
        SettleSlotBlock(slot, allocator);
        DisplaySnapshot.state[slot] = ImageStore.state[slot];
        DisplaySnapshot.width[slot] = ImageStore.width[slot];
        DisplaySnapshot.height[slot] = ImageStore.height[slot];
        DisplaySnapshot.bytesPerPixel[slot] = ImageStore.bytesPerPixel[slot];
        DisplaySnapshot.rowBytes[slot] = ImageStore.rowBytes[slot];
        DisplaySnapshot.pixels[slot] = ImageStore.pixels[slot];
    }
    DisplaySnapshot.compared = 0;
}

bool SnapshotSlotIsLive(int slot)
{
    const DisplaySnapshotState& s = DisplaySnapshot;
    // Compares addresses and geometry without reading a pixel, so a stale address can be tested
    // too. The null test matters because an empty slot is null on both sides and would otherwise
    // match.
    return s.state[slot] == SLOT_LOADED && s.pixels[slot] != nullptr && s.pixels[slot] == ImageStore.pixels[slot] &&
           s.width[slot] == ImageStore.width[slot] && s.height[slot] == ImageStore.height[slot] &&
           s.rowBytes[slot] == ImageStore.rowBytes[slot] && s.bytesPerPixel[slot] == ImageStore.bytesPerPixel[slot];
}

PaneImages SnapshotImages()
{
    return PaneImages{DisplaySnapshot.image(SLOT_FIRST), DisplaySnapshot.image(SLOT_SECOND),
                      DisplaySnapshot.image(SLOT_MAP)};
}

int PictureSlot(PanePicture picture)
{
    switch (picture) {
    case PanePicture::FirstImage: return SLOT_FIRST;
    case PanePicture::SecondImage: return SLOT_SECOND;
    case PanePicture::ComparisonMap:
    case PanePicture::MaskedImage: break;
    }
    // The map and the masked picture share the map's slot.
    return SLOT_MAP;
}
