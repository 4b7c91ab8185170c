#pragma once
// The process-wide image store: three slots (the comparison map and the two
// images), the two comparison thresholds and the count of matching pixels.
// Every pixel buffer of the program belongs to this store.

#include <cstddef>
#include <cstdint>

#include "engine/ImageDesc.h"
#include "store/PixelAllocator.h"

inline constexpr int SLOT_MAP = 0;
inline constexpr int SLOT_FIRST = 1;
inline constexpr int SLOT_SECOND = 2;
inline constexpr int SLOT_COUNT = 3;

inline constexpr int32_t SLOT_EMPTY = 0;
inline constexpr int32_t SLOT_LOADED = -1;

// Buffer layout of every slot: rows top-down (row 0 is the top row of the
// picture), rowBytes = width * bytesPerPixel with no fill bytes; byte k of
// pixel (x, y) lies at pixels + y * rowBytes + x * bytesPerPixel + k, with
// k = 0, 1, 2 blue, green, red in the image slots. A map pixel holds 1 in
// every byte when it matched and 0 when it did not.
struct ImageStoreState {
    int32_t state[SLOT_COUNT];
    int32_t rowBytes[SLOT_COUNT];
    int32_t bytesPerPixel[SLOT_COUNT];
    int32_t width[SLOT_COUNT];
    int32_t height[SLOT_COUNT];
    uint8_t* pixels[SLOT_COUNT];
    int32_t luminanceThreshold;
    int32_t rangeThreshold;
    int32_t matchCount;

    // The byte size each block was allocated with, so that it can be given
    // back. Kept beside the buffer address and changed only with it.
    std::size_t blockBytes[SLOT_COUNT];

    // The slot's buffer and geometry as one description.
    ImageDesc image(int slot) const
    {
        return ImageDesc{pixels[slot], width[slot], height[slot], bytesPerPixel[slot], rowBytes[slot]};
    }
};

// The one store of the process.
extern ImageStoreState ImageStore;

// Allocates a zero-filled block of `bytes` for `slot` from `allocator` (the
// slot must have no buffer). A request for 0 bytes gives a valid block.
// Returns false, leaving pixels[slot] null, when the memory cannot be had.
// The map's block is made present at once: every comparison writes all of
// it, and the first one would otherwise pay for fresh memory page by page.
bool AllocateSlotBlock(int slot, std::size_t bytes, PixelAllocator& allocator = SystemPixelAllocator());

// The slot's block holds what its load wrote: rows a short file did not fill
// stay zero without taking memory when they are shown.
void SettleSlotBlock(int slot, PixelAllocator& allocator = SystemPixelAllocator());

// Gives back the slot's block, if any, and sets pixels[slot] to null. An
// allocator of a test hands its blocks on to the system's, so a block may be
// given back through either.
void ReleaseSlotBlock(int slot, PixelAllocator& allocator = SystemPixelAllocator());

// The store's start state: every slot empty with no buffer, the default
// thresholds, no count. Releases nothing.
void ResetImageStore();

// Gives back every block, then ResetImageStore(). For tests and for process
// end; the document's own reset does not release anything.
void ResetImageStoreForTest();
