#include "store/PixelAllocator.h"

#include <sys/mman.h>

#include <cstdlib>

namespace {

// Blocks of at least this size are mapped directly, aligned to and advised
// onto transparent huge pages; smaller ones come from the heap.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kMapThreshold = kHugePage;
constexpr std::size_t kSmallPage = 4096;

// The one block every request for 0 bytes receives; never written.
uint8_t g_emptyBlock[1];

std::size_t roundUpToHugePage(std::size_t bytes)
{
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

uint8_t* mapHugeAligned(std::size_t bytes)
{
    const std::size_t size = roundUpToHugePage(bytes);
    if (size < bytes || size + kHugePage < size)
        return nullptr;
    // Over-map by one huge page, then trim both ends to an aligned block.
    void* raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
    const std::size_t head = aligned - start;
    const std::size_t tail = kHugePage - head;
    if (head != 0)
        munmap(raw, head);
    if (tail != 0)
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    auto* block = reinterpret_cast<uint8_t*>(aligned);
    madvise(block, size, MADV_HUGEPAGE);
    return block;
}

// The whole huge pages of a mapped block, or nothing for a heap block.
bool mappedRange(uint8_t* block, std::size_t bytes, std::size_t& size)
{
    if (block == nullptr || block == g_emptyBlock || bytes < kMapThreshold)
        return false;
    size = roundUpToHugePage(bytes);
    return true;
}

class SystemAllocator final : public PixelAllocator {
public:
    uint8_t* allocate(std::size_t bytes) override
    {
        if (bytes == 0)
            return g_emptyBlock;
        if (bytes >= kMapThreshold)
            return mapHugeAligned(bytes);
        return static_cast<uint8_t*>(std::calloc(bytes, 1));
    }

    void release(uint8_t* block, std::size_t bytes) override
    {
        if (block == nullptr || block == g_emptyBlock)
            return;
        if (bytes >= kMapThreshold)
            munmap(block, roundUpToHugePage(bytes));
        else
            std::free(block);
    }

    void prefault(uint8_t* block, std::size_t bytes) override
    {
        std::size_t size = 0;
        if (!mappedRange(block, bytes, size))
            return;
        // Where the kernel cannot populate the range in one call, a zero
        // written into every page has the same effect.
        if (madvise(block, size, MADV_POPULATE_WRITE) == 0)
            return;
        for (std::size_t at = 0; at < size; at += kSmallPage)
            static_cast<volatile uint8_t*>(block)[at] = 0;
    }

    void settle(uint8_t* block, std::size_t bytes) override
    {
        // Reading an untouched part of a huge-page mapping would bring in a
        // whole zeroed huge page; without the advice it maps the shared zero
        // page. The pages already written stay as they are.
        std::size_t size = 0;
        if (mappedRange(block, bytes, size))
            madvise(block, size, MADV_NOHUGEPAGE);
    }
};

} // namespace

void PixelAllocator::prefault(uint8_t*, std::size_t) {}

void PixelAllocator::settle(uint8_t*, std::size_t) {}

PixelAllocator& SystemPixelAllocator()
{
    static SystemAllocator allocator;
    return allocator;
}
