#include "store/ImageStore.h"

#include "store/PixelAllocator.h"

ImageStoreState ImageStore{};

bool AllocateSlotBlock(int slot, std::size_t bytes)
{
    PixelAllocator& allocator = CurrentPixelAllocator();
    ImageStore.pixels[slot] = allocator.allocate(bytes);
    ImageStore.blockBytes[slot] = ImageStore.pixels[slot] != nullptr ? bytes : 0;
    if (ImageStore.pixels[slot] == nullptr)
        return false;
    if (slot == SLOT_MAP)
        allocator.prefault(ImageStore.pixels[slot], bytes);
    return true;
}

void SettleSlotBlock(int slot)
{
    if (ImageStore.pixels[slot] != nullptr)
        CurrentPixelAllocator().settle(ImageStore.pixels[slot], ImageStore.blockBytes[slot]);
}

void ReleaseSlotBlock(int slot)
{
    if (ImageStore.pixels[slot] != nullptr)
        CurrentPixelAllocator().release(ImageStore.pixels[slot], ImageStore.blockBytes[slot]);
    ImageStore.pixels[slot] = nullptr;
    ImageStore.blockBytes[slot] = 0;
}

void ResetImageStoreForTest()
{
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        ReleaseSlotBlock(slot);
    ImageStore = ImageStoreState{};
    ImageStore.luminanceThreshold = 10;
    ImageStore.rangeThreshold = 1;
}
