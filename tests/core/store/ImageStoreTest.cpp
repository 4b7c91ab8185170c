/*
 * Exercises the slots of the global ImageStore through a document: construction, buffer allocation
 * and release, preparing the comparison map, and the display snapshot. The store is shared by all
 * documents, while each document keeps the byte sizes its allocations use in m_nDataSize. Most
 * tests write slot fields directly, call one document method and then read the store back. The
 * platform object records messages and menu calls, and FailingAllocator makes chosen allocations
 * fail while it is in scope.
 */
#include <gtest/gtest.h>

#include "DocFixture.h"
#include "FaultInjection.h"
#include "base/Messages.h"

namespace {

// Marks an image slot loaded with the given geometry, as a load would.
void fakeLoaded(int slot, int width, int height)
{
    // Only the description is set: no buffer is allocated and m_nDataSize stays as it was, so a
    // test that needs pixels must set the size and call AllocSlotBuffer itself. Rows carry no
    // padding, so 640 pixels give 1920 bytes.
    ImageStore.state[slot] = SLOT_LOADED;
    ImageStore.width[slot] = width;
    ImageStore.height[slot] = height;
    ImageStore.bytesPerPixel[slot] = 3;
    ImageStore.rowBytes[slot] = 3 * width;
}

using ImageStoreTest = DocFixture;

TEST_F(ImageStoreTest, DocumentConstructionResetsTheStore)
{
    // Values unlike the defaults, so that the checks below show the constructor resetting them.
    ImageStore.luminanceThreshold = 99;
    ImageStore.matchCount = 5;
    ImageStore.state[SLOT_FIRST] = SLOT_LOADED;
    ImageStore.width[SLOT_MAP] = 7;
    // The fixture's document already exists; constructing a second one resets the store that both
    // of them use.
    COrtlanDoc fresh(platform);
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        EXPECT_EQ(ImageStore.state[slot], SLOT_EMPTY);
        EXPECT_EQ(ImageStore.width[slot], 0);
        EXPECT_EQ(ImageStore.height[slot], 0);
        EXPECT_EQ(ImageStore.rowBytes[slot], 0);
        EXPECT_EQ(ImageStore.bytesPerPixel[slot], 0);
        EXPECT_EQ(ImageStore.pixels[slot], nullptr);
        EXPECT_EQ(fresh.m_nDataSize[slot], 0);
    }
    EXPECT_EQ(ImageStore.luminanceThreshold, 10);
    EXPECT_EQ(ImageStore.rangeThreshold, 1);
    EXPECT_EQ(ImageStore.matchCount, 0);
    EXPECT_EQ(fresh.m_bCompared, 0);
}

TEST_F(ImageStoreTest, AllocSlotBufferGivesZeroedBlocksAndRefusesBadSlots)
{
    // -1 and 3 lie just outside the valid slots on either side. They are refused silently, as the
    // empty message list at the end of the test confirms.
    EXPECT_EQ(doc->AllocSlotBuffer(-1), 0);
    EXPECT_EQ(doc->AllocSlotBuffer(3), 0);

    // AllocSlotBuffer takes no size argument: it reads m_nDataSize for the slot, so that has to be
    // set first.
    doc->m_nDataSize[SLOT_FIRST] = 4096;
    ASSERT_EQ(doc->AllocSlotBuffer(SLOT_FIRST), 1);
    ASSERT_NE(ImageStore.pixels[SLOT_FIRST], nullptr);
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(ImageStore.pixels[SLOT_FIRST][i], 0);

    doc->m_nDataSize[SLOT_SECOND] = 0; // a 0-byte request yields a valid buffer
    EXPECT_EQ(doc->AllocSlotBuffer(SLOT_SECOND), 1);
    EXPECT_NE(ImageStore.pixels[SLOT_SECOND], nullptr);
    EXPECT_TRUE(platform.takeMessages().empty());
}

TEST_F(ImageStoreTest, AllocSlotBufferFailureShowsTheMessage)
{
    // The predicate is asked for each allocation, and true makes it fail; here every request does.
    FailingAllocator failing(*doc, [](int, std::size_t) { return true; });
    doc->m_nDataSize[SLOT_SECOND] = 300;
    EXPECT_EQ(doc->AllocSlotBuffer(SLOT_SECOND), 0);
    EXPECT_EQ(ImageStore.pixels[SLOT_SECOND], nullptr);
    EXPECT_EQ(platform.takeMessages(), std::vector<std::string>{"空きメモリ不足"});
}

TEST_F(ImageStoreTest, FreeSlotBuffersReleasesOnlyWhatIsThere)
{
    int released = 0;
    // The predicate refuses nothing, so allocations succeed and only release is changed. A local
    // class cannot use the enclosing function's automatic variables, hence the pointer to the
    // counter.
    struct Counting : FailingAllocator {
        int* released;
        Counting(COrtlanDoc& d, int* r) : FailingAllocator(d, [](int, std::size_t) { return false; }), released(r) {}
        void release(uint8_t* block, std::size_t bytes) override
        {
            // Counts the call, then hands the block on to the base class so that it is still
            // released.
            ++*released;
            FailingAllocator::release(block, bytes);
        }
    } counting(*doc, &released);
    doc->m_nDataSize[SLOT_FIRST] = 12;
    ASSERT_EQ(doc->AllocSlotBuffer(SLOT_FIRST), 1);
    ImageStore.state[SLOT_FIRST] = SLOT_LOADED;
    ImageStore.width[SLOT_FIRST] = 2;
    doc->FreeSlotBuffers();
    // One release for the one slot that had a buffer; slots without one do not reach the
    // allocator.
    EXPECT_EQ(released, 1);
    EXPECT_EQ(ImageStore.pixels[SLOT_FIRST], nullptr);
    EXPECT_EQ(ImageStore.state[SLOT_FIRST], SLOT_LOADED); // states and geometry stay
    EXPECT_EQ(ImageStore.width[SLOT_FIRST], 2);
}

TEST_F(ImageStoreTest, MapIsPreparedOnlyWhenBothImagesAreLoaded)
{
    fakeLoaded(SLOT_FIRST, 640, 480);
    // With the second slot still empty the call does nothing: no map, no message and no menu
    // change.
    doc->PrepareComparisonMap();
    EXPECT_EQ(ImageStore.state[SLOT_MAP], SLOT_EMPTY);
    EXPECT_EQ(ImageStore.pixels[SLOT_MAP], nullptr);
    EXPECT_TRUE(platform.takeCalls().empty());

    fakeLoaded(SLOT_SECOND, 800, 400);
    doc->PrepareComparisonMap();
    EXPECT_EQ(ImageStore.state[SLOT_MAP], SLOT_LOADED);
    // The map covers the area common to both images, the smaller of each dimension: min(640, 800)
    // = 640 by min(480, 400) = 400. Its size is 1920 * 400 = 768000 bytes.
    EXPECT_EQ(ImageStore.width[SLOT_MAP], 640);
    EXPECT_EQ(ImageStore.height[SLOT_MAP], 400);
    EXPECT_EQ(ImageStore.bytesPerPixel[SLOT_MAP], 3);
    EXPECT_EQ(ImageStore.rowBytes[SLOT_MAP], 1920);
    EXPECT_EQ(doc->m_nDataSize[SLOT_MAP], 768000);
    EXPECT_NE(ImageStore.pixels[SLOT_MAP], nullptr);
    EXPECT_EQ(platform.takeCalls(), std::vector<std::string>{"enableCompareMenu"});
}

TEST_F(ImageStoreTest, EmptyCommonAreaStillGivesALoadedMap)
{
    fakeLoaded(SLOT_FIRST, 0, 10);
    fakeLoaded(SLOT_SECOND, 5, 5);
    // The common area is min(0, 5) = 0 wide, so 0 bytes are requested. That still yields a
    // non-null buffer, and the map counts as loaded.
    doc->PrepareComparisonMap();
    EXPECT_EQ(doc->m_nDataSize[SLOT_MAP], 0);
    EXPECT_NE(ImageStore.pixels[SLOT_MAP], nullptr);
    EXPECT_EQ(ImageStore.state[SLOT_MAP], SLOT_LOADED);
    EXPECT_EQ(platform.takeCalls(), std::vector<std::string>{"enableCompareMenu"});
}

TEST_F(ImageStoreTest, FailedMapAllocationKeepsTheStateAndLeavesTheMenu)
{
    fakeLoaded(SLOT_FIRST, 4, 4);
    fakeLoaded(SLOT_SECOND, 4, 4);
    {
        // The inner scope limits the failure to this one call; the PrepareComparisonMap after it
        // allocates normally again.
        FailingAllocator failing(*doc, [](int, std::size_t) { return true; });
        doc->PrepareComparisonMap();
    }
    EXPECT_EQ(ImageStore.state[SLOT_MAP], SLOT_EMPTY); // never allocated before
    EXPECT_EQ(ImageStore.pixels[SLOT_MAP], nullptr);
    EXPECT_EQ(platform.takeCalls(), std::vector<std::string>{"message:空きメモリ不足"});

    doc->PrepareComparisonMap(); // allocated once: loaded from now on
    ASSERT_EQ(ImageStore.state[SLOT_MAP], SLOT_LOADED);
    // Drops the menu call recorded by the successful preparation, so that the last check sees only
    // what the second failure adds.
    platform.clear();
    fakeLoaded(SLOT_SECOND, 2, 3);
    {
        FailingAllocator failing(*doc, [](int, std::size_t) { return true; });
        doc->PrepareComparisonMap();
    }
    // After this failure the slot still says loaded although its buffer is gone, so the state
    // alone does not tell whether there are pixels to read.
    EXPECT_EQ(ImageStore.state[SLOT_MAP], SLOT_LOADED);
    EXPECT_EQ(ImageStore.pixels[SLOT_MAP], nullptr);
    EXPECT_EQ(ImageStore.width[SLOT_MAP], 2); // geometry already describes the new area
    EXPECT_EQ(ImageStore.height[SLOT_MAP], 3);
    EXPECT_EQ(platform.takeCalls(), std::vector<std::string>{"message:空きメモリ不足"});
}

TEST_F(ImageStoreTest, SnapshotCopiesDescriptionsNotPixels)
{
    fakeLoaded(SLOT_FIRST, 3, 2);
    // 3 x 2 pixels of 3 bytes each: 9 bytes a row, 18 in all.
    doc->m_nDataSize[SLOT_FIRST] = 18;
    ASSERT_EQ(doc->AllocSlotBuffer(SLOT_FIRST), 1);
    // Set beforehand to show that TakeSnapshot puts it back to 0.
    DisplaySnapshot.compared = 1;
    TakeSnapshot();
    // The same address, not equal contents: the snapshot refers to the store's buffer and holds no
    // pixels of its own.
    EXPECT_EQ(DisplaySnapshot.pixels[SLOT_FIRST], ImageStore.pixels[SLOT_FIRST]);
    EXPECT_EQ(DisplaySnapshot.state[SLOT_FIRST], SLOT_LOADED);
    EXPECT_EQ(DisplaySnapshot.width[SLOT_FIRST], 3);
    EXPECT_EQ(DisplaySnapshot.height[SLOT_FIRST], 2);
    EXPECT_EQ(DisplaySnapshot.rowBytes[SLOT_FIRST], 9);
    EXPECT_EQ(DisplaySnapshot.bytesPerPixel[SLOT_FIRST], 3);
    EXPECT_EQ(DisplaySnapshot.state[SLOT_MAP], SLOT_EMPTY);
    EXPECT_EQ(DisplaySnapshot.compared, 0);

    ClearSnapshot();
    EXPECT_EQ(DisplaySnapshot.pixels[SLOT_FIRST], nullptr);
    EXPECT_EQ(DisplaySnapshot.state[SLOT_FIRST], SLOT_EMPTY);
    EXPECT_EQ(DisplaySnapshot.width[SLOT_FIRST], 0);
}

} // namespace
