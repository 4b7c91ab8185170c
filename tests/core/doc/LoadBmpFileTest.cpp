/*
 * Loads generated BMP files, many of them broken or with extreme dimensions, and checks the return
 * value, the recorded platform calls and the state of the slot. Bytes come from BmpBytes, reach
 * the loader through a temporary file or an opener held in memory, and are compared with the
 * slot's buffer. The loader opens the file, checks headers and geometry, allocates, reads the rows
 * and then runs the after-load steps. How far it gets decides what survives: a header error keeps
 * the earlier image, while a failed allocation or row read leaves the slot empty. Injected openers
 * and allocators stand in for faults that a real file cannot easily cause.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "BmpBuilder.h"
#include "DocFixture.h"
#include "FaultInjection.h"

namespace {

using LoadBmpFileTest = DocFixture;

// The buffer holds the rows top first and without padding, so its size is rowBytes times height.
// The cast comes before the multiplication to keep large products from overflowing. The slot must
// hold a buffer, as no state is checked here.
std::vector<uint8_t> slotBytes(int slot)
{
    const std::size_t size = static_cast<std::size_t>(ImageStore.rowBytes[slot]) * ImageStore.height[slot];
    return {ImageStore.pixels[slot], ImageStore.pixels[slot] + size};
}

// The argument is a copy, so the caller's file stays whole and can be cut again at another length.
std::vector<uint8_t> prefix(std::vector<uint8_t> bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

// --- header tests: every failure with its message, the store left as it was ---

struct HeaderCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
    // GoogleTest finds this by name and prints the case's name instead of dumping its bytes.
    friend void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }
};

// The lengths sit around the header limits: 13 is one byte short of the 14-byte file header, and
// 53 one short of both headers together (14 + 40). Twenty bytes are enough for the file header
// alone, so the signature decides whether the file or the info header is reported.
std::vector<HeaderCase> headerCases()
{
    const std::vector<uint8_t> valid = BmpBytes(2, 2, GradientPixels(2, 2));
    std::vector<uint8_t> notBm(20, 'x');
    std::vector<uint8_t> bm20(20, 0);
    bm20[0] = 'B';
    bm20[1] = 'M';
    return {
        {"Empty", {}, "BMP File Header異常 1"},
        {"ThirteenBytes", prefix(valid, 13), "BMP File Header異常 1"},
        {"TwentyBytesNotBm", notBm, "BMP File Header異常 3"},
        {"TwentyBytesBm", bm20, "BMP Inf. Header異常 1"},
        {"FiftyThreeBytes", prefix(valid, 53), "BMP Inf. Header異常 1"},
        {"BigEndianType", [&] { auto b = valid; std::swap(b[0], b[1]); return b; }(), "BMP File Header異常 3"},
        {"ThirtyTwoBit", BmpBytes(2, 2, GradientPixels(2, 2), BmpOptions().withBitCount(32)), "BMP Inf. Header biBitCount 異常"},
        {"EightBit", BmpBytes(2, 2, GradientPixels(2, 2), BmpOptions().withBitCount(8)), "BMP Inf. Header biBitCount 異常"},
        {"ZeroBitCount", BmpBytes(2, 2, GradientPixels(2, 2), BmpOptions().withBitCount(0)), "BMP Inf. Header biBitCount 異常"},
    };
}

class HeaderFailure : public DocFixture, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderFailure, ShowsItsMessageAndKeepsTheEarlierImage)
{
    const auto earlierPixels = GradientPixels(3, 2);
    TempFile earlier(BmpBytes(3, 2, earlierPixels), "earlier.bmp");
    ASSERT_EQ(doc->LoadBmpFile(SLOT_FIRST, earlier.path()), 1);
    // Both the address and the bytes are compared later, so a header error may neither replace the
    // buffer nor write into it.
    const uint8_t* earlierBuffer = ImageStore.pixels[SLOT_FIRST];
    const DisplaySnapshotState snapshot = DisplaySnapshot;
    platform.clear();

    TempFile bad(GetParam().bytes, "bad.bmp");
    EXPECT_EQ(doc->LoadBmpFile(SLOT_FIRST, bad.path()), 0);
    // The message is the sole call: a header error comes before the wait cursor is shown, and
    // nothing is repainted.
    EXPECT_EQ(platform.takeCalls(), std::vector<std::string>{std::string("message:") + GetParam().message});
    EXPECT_EQ(ImageStore.state[SLOT_FIRST], SLOT_LOADED);
    EXPECT_EQ(ImageStore.pixels[SLOT_FIRST], earlierBuffer);
    EXPECT_EQ(ImageStore.width[SLOT_FIRST], 3);
    EXPECT_EQ(slotBytes(SLOT_FIRST), BufferBytes(earlierPixels));
    EXPECT_EQ(std::memcmp(&DisplaySnapshot, &snapshot, sizeof snapshot), 0);
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique,
// which is why the table's names have no spaces.
INSTANTIATE_TEST_SUITE_P(Table, HeaderFailure, ::testing::ValuesIn(headerCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadBmpFileTest, ShortHeaderReadsGiveTheirOwnMessages)
{
    const std::vector<uint8_t> valid = BmpBytes(2, 2, GradientPixels(2, 2));
    {
        // The claimed length of 100 passes the length checks, so the short read itself has to be
        // noticed. Ten bytes end inside the file header; the 30 of the next block end inside the
        // info header, 16 bytes into its 40.
        MemoryFileOpener shrunk(*doc, prefix(valid, 10), 100); // length said 100, 10 bytes arrive
        EXPECT_EQ(doc->LoadBmpFile(SLOT_FIRST, "x.bmp"), 0);
    }
    {
        MemoryFileOpener shrunk(*doc, prefix(valid, 30), 100);
        EXPECT_EQ(doc->LoadBmpFile(SLOT_FIRST, "x.bmp"), 0);
    }
    EXPECT_EQ(platform.takeMessages(), (std::vector<std::string>{"BMP File Header異常 2", "BMP Inf. Header異常 2"}));
    EXPECT_EQ(ImageStore.state[SLOT_FIRST], SLOT_EMPTY);
}

TEST_F(LoadBmpFileTest, WhatCannotBeOpenedFailsSilently)
{
    TempDir dir;
    const std::string fifo = dir.path() + "/pipe.bmp";
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a
    // loader that simply opened it would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string unreadable = dir.write("locked.bmp", BmpBytes(1, 1, GradientPixels(1, 1)));
    chmod(unreadable.c_str(), 0);
    // Root may read a file whatever its mode, so the locked file is tried only if access()
    // confirms that it cannot be read.
    const bool rootReadsAnything = access(unreadable.c_str(), R_OK) == 0;

    for (const std::string& path : {dir.path() + "/missing.bmp", dir.path(), fifo, std::string("/dev/null"),
                                    std::string("/dev/zero"), std::string("")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(doc->LoadBmpFile(SLOT_FIRST, path), 0);
    }
    if (!rootReadsAnything) {
        EXPECT_EQ(doc->LoadBmpFile(SLOT_FIRST, unreadable), 0);
    }
    // No message and no wait cursor: a path that cannot be opened as a regular file is reported
    // through the return value alone.
    EXPECT_TRUE(platform.takeCalls().empty());
    EXPECT_EQ(ImageStore.state[SLOT_FIRST], SLOT_EMPTY);
}

TEST_F(LoadBmpFileTest, SlotOutsideTheStoreIsRefusedSilently)
{
    // The file is valid, so a refusal can come only from the slot number.
    TempFile file(BmpBytes(1, 1, GradientPixels(1, 1)));
    EXPECT_EQ(doc->LoadBmpFile(-1, file.path()), 0);
    EXPECT_EQ(doc->LoadBmpFile(3, file.path()), 0);
    EXPECT_TRUE(platform.takeCalls().empty());
}

// --- geometry and row order ---

TEST_F(LoadBmpFileTest, RowLengthsFollowTheWidth)
{
    struct Case {
        int width;
        int64_t lineBytes;
        int32_t rowBytes;
    };
    // In the file a row is padded to a multiple of 4 bytes, in the buffer it is not. Width 5 takes
    // 15 bytes in the buffer and 16 in the file; width 4 takes 12 in both.
    for (const Case c : {Case{1, 4, 3}, Case{2, 8, 6}, Case{3, 12, 9}, Case{4, 12, 12}, Case{5, 16, 15}}) {
        SCOPED_TRACE(c.width);
        const auto pixels = GradientPixels(c.width, 3);
        TempFile file(BmpBytes(c.width, 3, pixels));
        ASSERT_EQ(doc->LoadBmpFile(SLOT_SECOND, file.path()), 1);
        EXPECT_EQ(doc->m_nLineBytes, c.lineBytes);
        EXPECT_EQ(ImageStore.rowBytes[SLOT_SECOND], c.rowBytes);
        EXPECT_EQ(ImageStore.width[SLOT_SECOND], c.width);
        EXPECT_EQ(ImageStore.height[SLOT_SECOND], 3);
        EXPECT_EQ(ImageStore.bytesPerPixel[SLOT_SECOND], 3);
        // Three rows of 3 bytes per pixel make 9 bytes for each column.
        EXPECT_EQ(doc->m_nDataSize[SLOT_SECOND], 9 * c.width);
        EXPECT_EQ(slotBytes(SLOT_SECOND), BufferBytes(pixels));
    }
    platform.clear();
}

TEST_F(LoadBmpFileTest, BottomUpAndTopDownGiveTheSameBuffer)
{
    const std::vector<Bgr> pixels = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}};
    TempFile bottomUp(BmpBytes(2, 2, pixels));
    TempFile topDown(BmpBytes(2, 2, pixels, BmpOptions().withTopDown(true)));

    ASSERT_EQ(doc->LoadBmpFile(SLOT_FIRST, bottomUp.path()), 1);
    EXPECT_EQ(doc->m_nHeight, 2);
    ASSERT_EQ(doc->LoadBmpFile(SLOT_SECOND, topDown.path()), 1);
    // The document keeps the sign of the height field, which marks a top-down file, while m_nRows
    // and the store hold the plain row count.
    EXPECT_EQ(doc->m_nHeight, -2);
    EXPECT_EQ(doc->m_nRows, 2);
    EXPECT_EQ(ImageStore.height[SLOT_SECOND], 2);
    const std::vector<uint8_t> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(slotBytes(SLOT_FIRST), expected);
    EXPECT_EQ(slotBytes(SLOT_SECOND), expected);
    platform.clear();
}

TEST_F(LoadBmpFileTest, HeaderVariantsThatStillLoad)
{
    const auto pixels = GradientPixels(3, 4);
    // Where the rows start is taken from the data offset, not from the info header's size, so
    // sizes of 0 and 2^31 do no harm. The offsets of 70, 200 and 1078 leave gaps that must be
    // skipped.
    const std::vector<std::pair<const char*, BmpOptions>> variants = {
        {"longer info header, data past it", BmpOptions().withInfoHeaderSize(124).withOffBits(200)},
        {"colour table gap", BmpOptions().withOffBits(54 + 1024)},
        {"compression field ignored", BmpOptions().withCompression(3)},
        {"top-down with gap", BmpOptions().withTopDown(true).withOffBits(70)},
        {"info header size 0", BmpOptions().withInfoSizeField(0)},
        {"info header size 2^31", BmpOptions().withInfoSizeField(0x80000000u)},
    };
    for (const auto& [name, options] : variants) {
        SCOPED_TRACE(name);
        TempFile file(BmpBytes(3, 4, pixels, options));
        ASSERT_EQ(doc->LoadBmpFile(SLOT_FIRST, file.path()), 1);
        EXPECT_EQ(slotBytes(SLOT_FIRST), BufferBytes(pixels));
    }
    platform.clear();
}

TEST_F(LoadBmpFileTest, FileCutShortLoadsWithZerosWhereBytesAreMissing)
{
    const auto pixels = GradientPixels(2, 3); // rows of 8 bytes in the file, bottom-up
    std::vector<uint8_t> expected(18, 0);
    // The file holds the bottom row and 4 bytes of the middle one.
    const auto full = BufferBytes(pixels);
    // The bottom row comes first in the file but last in the buffer, at bytes 12 to 17. The 4
    // bytes left of the middle row land at 6 to 9; bytes 10 and 11 and the whole top row stay
    // zero.
    std::copy(full.begin() + 12, full.end(), expected.begin() + 12);
    std::copy(full.begin() + 6, full.begin() + 10, expected.begin() + 6);

    for (int run = 0; run < 2; ++run) { // the same file gives the same buffer every time
        TempFile file(BmpBytes(2, 3, pixels, BmpOptions().withCutAt(54 + 8 + 4)));
        ASSERT_EQ(doc->LoadBmpFile(SLOT_FIRST, file.path()), 1);
        EXPECT_EQ(slotBytes(SLOT_FIRST), expected);
    }
    platform.clear();
}

TEST_F(LoadBmpFileTest, ImagesWithoutRowsOrColumnsLoadWithoutReading)
{
    struct Case {
        const char* name;
        int32_t width;
        int32_t height;
    };
    // With up to 2^31 - 1 rows of no bytes, a loader that sought or read for every row would
    // hardly finish. INT32_MAX is negated rather than INT32_MIN used because its negative still
    // has a positive counterpart.
    for (const Case c : {Case{"no rows", 5, 0}, Case{"no columns", 0, 7}, Case{"width 0, 2^31-1 rows", 0, INT32_MAX},
                         Case{"width 0, top-down 2^31-1 rows", 0, -INT32_MAX}}) {
        SCOPED_TRACE(c.name);
        // This opener injects no fault; it is here for its counts of seeks and reads.
        FaultyFileOpener counting(*doc, [](const std::string&, int) { return false; });
        TempFile file(BmpBytes(0, 0, {}, BmpOptions().withWidthField(c.width).withHeightField(c.height)));
        ASSERT_EQ(doc->LoadBmpFile(SLOT_FIRST, file.path()), 1);
        EXPECT_EQ(counting.seeks, 0);
        EXPECT_EQ(counting.reads, 2); // the two headers only
        EXPECT_EQ(ImageStore.state[SLOT_FIRST], SLOT_LOADED);
        // Even an image of 0 bytes gets a buffer, so a null pointer still means that the slot has
        // none.
        EXPECT_NE(ImageStore.pixels[SLOT_FIRST], nullptr);
        EXPECT_EQ(doc->m_nDataSize[SLOT_FIRST], 0);
        EXPECT_EQ(ImageStore.height[SLOT_FIRST], c.height < 0 ? -c.height : c.height);
    }
    platform.clear();
}

// --- geometry that cannot be held, and allocation failures ---

TEST_F(LoadBmpFileTest, GeometryThatDoesNotFitIsRefusedBeforeAnyAllocation)
{
    struct Case {
        const char* name;
        int32_t width;
        int32_t height;
    };
    // A row or buffer may take at most 2^31 - 1 bytes. 3 x 715827883 is 2147483649, just too many,
    // whether as one row or as a column of single pixels; 46000 x 46000 x 3 is about 6.3 thousand
    // million. INT32_MIN as a height is refused even without columns, since its row count does not
    // fit in 32 bits.
    const Case cases[] = {
        {"46000 x 46000", 46000, 46000},
        {"negative width", -4, 3},
        {"negative width, no rows", -4, 0},
        {"most negative width", INT32_MIN, 1},
        {"row length past 2^31", 715827883, 0},
        {"most negative height, no columns", 0, INT32_MIN},
        {"buffer just over 2^31 - 1", 1, 715827883},
        // Found by fuzzing: 3 x width x rows overflowed even 64 bits.
        {"width and rows both near 2^31", INT32_MAX - 8, INT32_MIN + 8},
        {"largest width and row count", INT32_MAX, INT32_MIN},
        {"one column, most rows", 1, INT32_MAX},
        {"one column, most negative height", 1, INT32_MIN},
        {"most negative width and height", INT32_MIN, INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every request would be granted, so a count of 0 shows that the refusal came from the
        // geometry check and not from the allocator.
        FailingAllocator allocator(*doc, [](int, std::size_t) { return false; });
        TempFile file(BmpBytes(0, 0, {}, BmpOptions().withWidthField(c.width).withHeightField(c.height)));
        EXPECT_EQ(doc->LoadBmpFile(SLOT_SECOND, file.path()), 0);
        EXPECT_EQ(allocator.requests(), 0);
        EXPECT_EQ(platform.takeMessages(), std::vector<std::string>{"空きメモリ不足"});
        EXPECT_EQ(ImageStore.state[SLOT_SECOND], SLOT_EMPTY);
        EXPECT_EQ(ImageStore.pixels[SLOT_SECOND], nullptr);
        // Negative or overflowed figures must not reach the store, where later size calculations
        // would use them.
        EXPECT_GE(ImageStore.width[SLOT_SECOND], 0);
        EXPECT_GE(ImageStore.rowBytes[SLOT_SECOND], 0);
        EXPECT_GE(doc->m_nDataSize[SLOT_SECOND], 0);
    }
}

TEST_F(LoadBmpFileTest, LargestBufferThatFitsIsRequested)
{
    // 3 * 715827882 = 2^31 - 2 bytes in one row: the request is made, and refused here.
    FailingAllocator allocator(*doc, [](int, std::size_t) { return true; });
    TempFile file(BmpBytes(0, 0, {}, BmpOptions().withWidthField(715827882).withHeightField(1)));
    EXPECT_EQ(doc->LoadBmpFile(SLOT_FIRST, file.path()), 0);
    // Exactly one request shows that the geometry passed the check and that the loader does not
    // try again after a refusal.
    EXPECT_EQ(allocator.requests(), 1);
    EXPECT_EQ(allocator.lastRequest(), 2147483646u);
    EXPECT_EQ(platform.takeMessages(), std::vector<std::string>{"空きメモリ不足"});
    // The refused file's geometry stays described; the slot itself is empty.
    EXPECT_EQ(ImageStore.state[SLOT_FIRST], SLOT_EMPTY);
    EXPECT_EQ(ImageStore.width[SLOT_FIRST], 715827882);
    EXPECT_EQ(ImageStore.rowBytes[SLOT_FIRST], 2147483646);
    EXPECT_EQ(doc->m_nDataSize[SLOT_FIRST], 2147483646);
}

TEST_F(LoadBmpFileTest, BufferJustUnderTwoGibibytesLoadsZeroFilledAndIsGivenBack)
{
    // 54 bytes claiming one row of 2^31 - 2 bytes: it loads as an image with
    // nothing read, and the next load gives the whole block back.
    int64_t outstanding = 0;
    // A local class cannot use the test's local variables directly, so the counter is passed in as
    // a pointer. The sizes are added and taken off around the base class's own work, which leaves
    // outstanding at the bytes not yet given back.
    struct Tracking : FailingAllocator {
        int64_t* outstanding;
        Tracking(COrtlanDoc& d, int64_t* o) : FailingAllocator(d, [](int, std::size_t) { return false; }), outstanding(o) {}
        uint8_t* allocate(std::size_t bytes) override
        {
            *outstanding += static_cast<int64_t>(bytes);
            return FailingAllocator::allocate(bytes);
        }
        void release(uint8_t* block, std::size_t bytes) override
        {
            *outstanding -= static_cast<int64_t>(bytes);
            FailingAllocator::release(block, bytes);
        }
    } tracking(*doc, &outstanding);

    TempFile huge(BmpBytes(0, 0, {}, BmpOptions().withWidthField(715827882).withHeightField(1)), "huge.bmp");
    ASSERT_EQ(doc->LoadBmpFile(SLOT_FIRST, huge.path()), 1);
    EXPECT_EQ(doc->m_nDataSize[SLOT_FIRST], 2147483646);
    EXPECT_EQ(outstanding, 2147483646);
    const uint8_t* pixels = ImageStore.pixels[SLOT_FIRST];
    // The first, a middle and the last byte stand for the whole block, as comparing all 2 GiB
    // would be slow.
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[1073741823], 0);
    EXPECT_EQ(pixels[2147483645], 0);

    TempFile small(BmpBytes(1, 1, GradientPixels(1, 1)), "small.bmp");
    ASSERT_EQ(doc->LoadBmpFile(SLOT_FIRST, small.path()), 1);
    // Only the 3 bytes of the 1 x 1 image remain, so the huge block was released with the same
    // size it was requested with.
    EXPECT_EQ(outstanding, 3);
    platform.clear();
}

TEST_F(LoadBmpFileTest, DataOffsetZeroReadsTheHeadersAsPixels)
{
    const std::vector<uint8_t> bytes = BmpBytes(2, 1, GradientPixels(2, 1), BmpOptions().withOffBits(0));
    TempFile file(bytes);
    ASSERT_EQ(doc->LoadBmpFile(SLOT_FIRST, file.path()), 1);
    // Two pixels take 6 bytes, so the buffer begins with the file's own signature and the 4 bytes
    // after it.
    EXPECT_EQ(slotBytes(SLOT_FIRST), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 6));
    platform.clear();
}

TEST_F(LoadBmpFileTest, FailedSlotAllocationLosesTheOldImageButRefreshesNothing)
{
    TempFile first(BmpBytes(2, 2, GradientPixels(2, 2)));
    ASSERT_EQ(doc->LoadBmpFile(SLOT_FIRST, first.path()), 1);
    // Set by hand, as if a comparison had been made, to show that the failed load does not reach
    // the step that clears it.
    doc->m_bCompared = 1;
    platform.clear();

    FailingAllocator allocator(*doc, [](int, std::size_t) { return true; });
    TempFile second(BmpBytes(3, 1, GradientPixels(3, 1)));
    EXPECT_EQ(doc->LoadBmpFile(SLOT_FIRST, second.path()), 0);
    // The old buffer is already gone when the request fails, yet the message is the only call:
    // allocation comes before the wait cursor, and the views are not told.
    EXPECT_EQ(platform.takeCalls(), std::vector<std::string>{"message:空きメモリ不足"});
    EXPECT_EQ(ImageStore.state[SLOT_FIRST], SLOT_EMPTY);
    EXPECT_EQ(ImageStore.pixels[SLOT_FIRST], nullptr);
    EXPECT_EQ(ImageStore.width[SLOT_FIRST], 3);
    // 3 x 1 pixels at 3 bytes each: the size describes the refused picture, although the slot has
    // no buffer.
    EXPECT_EQ(doc->m_nDataSize[SLOT_FIRST], 9);
    EXPECT_EQ(doc->m_bCompared, 1);
}

// --- file errors during the rows ---

TEST_F(LoadBmpFileTest, ReadErrorInTheRowsAbandonsTheLoad)
{
    TempFile earlier(BmpBytes(2, 2, GradientPixels(2, 2)), "earlier.bmp");
    ASSERT_EQ(doc->LoadBmpFile(SLOT_FIRST, earlier.path()), 1);
    platform.clear();

    // Two reads go to the headers, so this index falls among the five rows, when the new buffer is
    // already allocated and partly filled.
    FaultyFileOpener faulty(*doc, [](const std::string& kind, int index) { return kind == "read" && index == 4; });
    TempFile file(BmpBytes(4, 5, GradientPixels(4, 5)), "broken.bmp");
    EXPECT_EQ(doc->LoadBmpFile(SLOT_FIRST, file.path()), 0);
    // The wait cursor ends before the error is shown, and neither the title nor the views are
    // touched.
    EXPECT_EQ(platform.takeCalls(),
              (std::vector<std::string>{"beginWait", "endWait",
                                        "fileError:An error occurred while reading " + file.path() + "."}));
    EXPECT_EQ(ImageStore.state[SLOT_FIRST], SLOT_EMPTY);
    EXPECT_EQ(ImageStore.pixels[SLOT_FIRST], nullptr);
    EXPECT_EQ(platform.waitDepth(), 0);
}

TEST_F(LoadBmpFileTest, NegativeDataOffsetFailsTheSeek)
{
    // The offset field is taken as a signed number, so 0x80000000 becomes -2^31. The seek to it
    // fails and is reported like a read error, after which the new buffer is given up.
    TempFile file(BmpBytes(2, 2, GradientPixels(2, 2), BmpOptions().withOffBits(0x80000000u)));
    EXPECT_EQ(doc->LoadBmpFile(SLOT_SECOND, file.path()), 0);
    EXPECT_EQ(doc->m_nDataOffset, INT32_MIN);
    EXPECT_EQ(platform.takeMessages(),
              std::vector<std::string>{"An error occurred while reading " + file.path() + "."});
    EXPECT_EQ(ImageStore.state[SLOT_SECOND], SLOT_EMPTY);
    EXPECT_EQ(ImageStore.pixels[SLOT_SECOND], nullptr);
}

TEST_F(LoadBmpFileTest, OffsetsPastTheEndReadNothing)
{
    // The file ends at byte 54, so both offsets lie past it. With the larger one, two rows of 8
    // bytes end exactly at 2^31, which a signed 32-bit position cannot hold.
    for (uint32_t offBits : {0x7FFFFFF0u, 1000u}) {
        SCOPED_TRACE(offBits);
        TempFile file(BmpBytes(2, 2, GradientPixels(2, 2), BmpOptions().withOffBits(offBits).withCutAt(54)));
        ASSERT_EQ(doc->LoadBmpFile(SLOT_FIRST, file.path()), 1);
        EXPECT_EQ(slotBytes(SLOT_FIRST), std::vector<uint8_t>(12, 0));
    }
    platform.clear();
}

TEST_F(LoadBmpFileTest, RowsPastTheEndOfTheFileAreNotRead)
{
    // 54 bytes claiming one column and 200 million rows: nothing to read, so
    // no seek and no read happen, and every row is zero.
    FaultyFileOpener counting(*doc, [](const std::string&, int) { return false; });
    // The buffer takes 3 bytes a row, 600 million in all, though the file has no pixel data.
    // Skipping the reads avoids 200 million pointless calls.
    TempFile file(BmpBytes(0, 0, {}, BmpOptions().withWidthField(1).withHeightField(-200000000)));
    ASSERT_EQ(doc->LoadBmpFile(SLOT_FIRST, file.path()), 1);
    EXPECT_EQ(counting.seeks, 0);
    EXPECT_EQ(ImageStore.height[SLOT_FIRST], 200000000);
    EXPECT_EQ(doc->m_nDataSize[SLOT_FIRST], 600000000);
    const uint8_t* pixels = ImageStore.pixels[SLOT_FIRST];
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[599999999], 0);
    platform.clear();
}

TEST_F(LoadBmpFileTest, RowsPastTwoGibibytesAreReadFromTheirOwnPositions)
{
    // A sparse file: 3 top-down rows of one pixel starting 16 bytes before
    // 2 GiB, so the last row lies past 2^31.
    TempDir dir;
    const std::string path = dir.path() + "/far.bmp";
    const int64_t offBits = 0x7FFFFFF4;
    std::vector<uint8_t> headers = BmpBytes(1, 3, GradientPixels(1, 3), BmpOptions().withTopDown(true));
    headers.resize(54);
    // Bytes 10 to 13 of the file header hold the data offset, lowest byte first, so these four
    // spell 0x7FFFFFF4, the same value as offBits.
    headers[10] = 0xF4; headers[11] = 0xFF; headers[12] = 0xFF; headers[13] = 0x7F;
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // Writing at explicit positions leaves a hole between the headers and the rows, so the file
    // takes little disk space despite its length.
    ASSERT_EQ(::pwrite(fd, headers.data(), headers.size(), 0), 54);
    for (int row = 0; row < 3; ++row) {
        // Each row has its own values, so a row read from the wrong position would show in the
        // buffer. The fourth byte is the padding, which must not be copied.
        const uint8_t bytes[4] = {static_cast<uint8_t>(10 + row), static_cast<uint8_t>(20 + row),
                                  static_cast<uint8_t>(30 + row), 0};
        ASSERT_EQ(::pwrite(fd, bytes, 4, offBits + 4 * row), 4);
    }
    ::close(fd);

    ASSERT_EQ(doc->LoadBmpFile(SLOT_FIRST, path), 1);
    EXPECT_EQ(slotBytes(SLOT_FIRST), (std::vector<uint8_t>{10, 20, 30, 11, 21, 31, 12, 22, 32}));
    platform.clear();
}

// --- the sequence after a load ---

TEST_F(LoadBmpFileTest, SuccessfulLoadRunsTheAfterLoadSequenceInOrder)
{
    TempFile file(BmpBytes(2, 3, GradientPixels(2, 3)));
    // Set by hand so that the check below can see the load clear it.
    doc->m_bCompared = 1;
    ASSERT_EQ(doc->LoadBmpFile(SLOT_SECOND, file.path()), 1);
    EXPECT_EQ(platform.takeCalls(),
              (std::vector<std::string>{"beginWait", "title:" + file.path(), "rebuild:1", "rebuild:2", "rebuild:3",
                                        "rebuild:4", "endWait", "updateAllViews"}));
    EXPECT_EQ(doc->m_bCompared, 0);
    // One snapshot per rebuild call. Each already shows the new image and a cleared flag, so the
    // snapshot must be refreshed before the first rebuild. The map is still empty because only one
    // image is loaded.
    ASSERT_EQ(platform.snapshotsSeen.size(), 4u);
    for (const DisplaySnapshotState& seen : platform.snapshotsSeen) {
        EXPECT_EQ(seen.state[SLOT_SECOND], SLOT_LOADED);
        EXPECT_EQ(seen.pixels[SLOT_SECOND], ImageStore.pixels[SLOT_SECOND]);
        EXPECT_EQ(seen.state[SLOT_FIRST], SLOT_EMPTY);
        EXPECT_EQ(seen.state[SLOT_MAP], SLOT_EMPTY);
        EXPECT_EQ(seen.compared, 0);
    }
}

TEST_F(LoadBmpFileTest, SecondImagePreparesTheMapBeforeTheTitle)
{
    TempFile first(BmpBytes(4, 2, GradientPixels(4, 2)), "a.bmp");
    TempFile second(BmpBytes(3, 5, GradientPixels(3, 5)), "b.bmp");
    ASSERT_EQ(doc->LoadBmpFile(SLOT_FIRST, first.path()), 1);
    platform.clear();
    ASSERT_EQ(doc->LoadBmpFile(SLOT_SECOND, second.path()), 1);
    const auto calls = platform.takeCalls();
    ASSERT_GE(calls.size(), 3u);
    // Call 0 is the start of the wait cursor. The menu is enabled once both images are present,
    // and the title follows.
    EXPECT_EQ(calls[1], "enableCompareMenu");
    EXPECT_EQ(calls[2], "title:" + second.path());
    // The map covers the area common to both images: the smaller width of 4 and 3, and the smaller
    // height of 2 and 5.
    EXPECT_EQ(ImageStore.width[SLOT_MAP], 3);
    EXPECT_EQ(ImageStore.height[SLOT_MAP], 2);
    EXPECT_EQ(DisplaySnapshot.state[SLOT_MAP], SLOT_LOADED);
    EXPECT_EQ(DisplaySnapshot.pixels[SLOT_MAP], ImageStore.pixels[SLOT_MAP]);
}

} // namespace
