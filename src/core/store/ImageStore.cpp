/*
 * Keeps the process's one image store and obtains, settles and releases its slots' blocks through
 * the allocator passed in. Address and byte count change together, since settling and releasing
 * need both.
 */
#include "store/ImageStore.h"

#include "engine/CompareSettings.h"

ImageStoreState ImageStore{};

bool AllocateSlotBlock(int slot, std::size_t bytes, PixelAllocator& allocator)
{
    // Overwrites the slot's address without releasing it, so a block still held must be released
    // first.
    ImageStore.pixels[slot] = allocator.allocate(bytes);
    ImageStore.blockBytes[slot] = ImageStore.pixels[slot] != nullptr ? bytes : 0;
    if (ImageStore.pixels[slot] == nullptr)
        return false;
    if (slot == SLOT_MAP)
        allocator.prefault(ImageStore.pixels[slot], bytes);
    return true;
}

void SettleSlotBlock(int slot, PixelAllocator& allocator)
{
    if (ImageStore.pixels[slot] != nullptr)
        allocator.settle(ImageStore.pixels[slot], ImageStore.blockBytes[slot]);
}

void ReleaseSlotBlock(int slot, PixelAllocator& allocator)
{
    if (ImageStore.pixels[slot] != nullptr)
        allocator.release(ImageStore.pixels[slot], ImageStore.blockBytes[slot]);
    // Nulling the address makes a second release do nothing.
    ImageStore.pixels[slot] = nullptr;
    ImageStore.blockBytes[slot] = 0;
}

void ResetImageStore()
{
    ImageStore = ImageStoreState{};
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        ImageStore.state[slot] = SLOT_EMPTY;
    ImageStore.luminanceThreshold = kDefaultLuminance;
    ImageStore.rangeThreshold = kDefaultRange;
}

void ResetImageStoreForTest()
{
    // Releases come first, because the reset below forgets the addresses.
    for (int slot = 0; slot < SLOT_COUNT; ++slot)
        ReleaseSlotBlock(slot);
    ResetImageStore();
}
