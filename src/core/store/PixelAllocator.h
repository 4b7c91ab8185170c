#pragma once
// Where the store's pixel blocks come from. The default allocator hands out
// zero-filled memory; large blocks are mapped on huge pages, because the first
// touch of fresh 4 KiB pages dominates the cost of big images. Tests hand the
// document their own allocator to make allocations fail; the hints prefault
// and settle do nothing unless an allocator gives them a meaning.

#include <cstddef>
#include <cstdint>

class PixelAllocator {
public:
    virtual ~PixelAllocator() = default;
    // A zero-filled block of `bytes`, or null when it cannot be had. A request
    // for 0 bytes gives a valid, non-null block.
    virtual uint8_t* allocate(std::size_t bytes) = 0;
    // Gives back a block that allocate(bytes) returned.
    virtual void release(uint8_t* block, std::size_t bytes) = 0;

    // The block is about to be written whole: its memory is made present now
    // rather than page by page while it is written. Its bytes stay zero.
    virtual void prefault(uint8_t* block, std::size_t bytes);

    // The block holds what it will hold: parts never written stay free of
    // memory when they are later only read.
    virtual void settle(uint8_t* block, std::size_t bytes);
};

// The system allocator described above. An allocator of a test hands its
// successful requests on to this one.
PixelAllocator& SystemPixelAllocator();
