#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include "BmpBuilder.h"
#include "DocFixture.h"
#include "FaultInjection.h"

namespace {

// How many pages of [block, block + bytes) have memory.
std::size_t residentPages(const uint8_t* block, std::size_t bytes)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((bytes + page - 1) / page);
    if (mincore(const_cast<uint8_t*>(block), bytes, resident.data()) != 0)
        return static_cast<std::size_t>(-1);
    std::size_t count = 0;
    for (unsigned char r : resident)
        count += r & 1;
    return count;
}

using PixelBlocksTest = DocFixture;

} // namespace

// The panes and the readout read a slot through the snapshot only while the
// store still holds the very buffer it names.
TEST_F(PixelBlocksTest, SnapshotSlotIsLiveOnlyWhileTheStoreHoldsItsBuffer)
{
    TempFile image(BmpBytes(3, 2, GradientPixels(3, 2)));
    ASSERT_EQ(doc->LoadBmpFile(SLOT_FIRST, image.path()), 1);
    EXPECT_TRUE(SnapshotSlotIsLive(SLOT_FIRST));
    EXPECT_FALSE(SnapshotSlotIsLive(SLOT_SECOND));
    EXPECT_FALSE(SnapshotSlotIsLive(SLOT_MAP));

    // Refused for memory, and abandoned by a read error: the slot's buffer is
    // gone and no new snapshot is taken.
    {
        FailingAllocator noMemory(*doc, [](int, std::size_t) { return true; });
        EXPECT_EQ(doc->LoadBmpFile(SLOT_FIRST, image.path()), 0);
    }
    EXPECT_FALSE(SnapshotSlotIsLive(SLOT_FIRST));
    ASSERT_EQ(doc->LoadBmpFile(SLOT_FIRST, image.path()), 1);
    EXPECT_TRUE(SnapshotSlotIsLive(SLOT_FIRST));
    {
        FaultyFileOpener badRead(*doc, [](const std::string& kind, int index) { return kind == "read" && index == 2; });
        EXPECT_EQ(doc->LoadBmpFile(SLOT_FIRST, image.path()), 0);
    }
    EXPECT_FALSE(SnapshotSlotIsLive(SLOT_FIRST));
    platform.takeMessages();

    // A buffer whose geometry no longer agrees is not read either.
    ASSERT_EQ(doc->LoadBmpFile(SLOT_FIRST, image.path()), 1);
    ImageStore.width[SLOT_FIRST] = 2;
    EXPECT_FALSE(SnapshotSlotIsLive(SLOT_FIRST));
}

// A comparison writes the whole map: its memory is there from the start, so
// the first comparison does not pay for it page by page.
TEST_F(PixelBlocksTest, MapBlockIsPresentAndZeroOnceAllocated)
{
    const std::size_t bytes = std::size_t{6} << 20;
    ASSERT_TRUE(AllocateSlotBlock(SLOT_MAP, bytes));
    const uint8_t* map = ImageStore.pixels[SLOT_MAP];
    EXPECT_EQ(residentPages(map, bytes), bytes / static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
    for (std::size_t i = 0; i < bytes; i += 4093)
        ASSERT_EQ(map[i], 0) << i;
}

// Rows a short file leaves zero stay free of memory when they are shown: a
// read of one byte brings in at most its own page.
TEST_F(PixelBlocksTest, SettledSlotTakesNoMemoryWhereItIsOnlyRead)
{
    const std::size_t bytes = std::size_t{8} << 20;
    ASSERT_TRUE(AllocateSlotBlock(SLOT_FIRST, bytes));
    uint8_t* block = ImageStore.pixels[SLOT_FIRST];
    block[0] = 1; // the part the load wrote
    SettleSlotBlock(SLOT_FIRST);
    const std::size_t before = residentPages(block, bytes);
    volatile uint8_t seen = block[bytes / 2 + 123];
    EXPECT_EQ(seen, 0);
    EXPECT_LE(residentPages(block, bytes), before + 1);
    EXPECT_EQ(block[0], 1);
}
