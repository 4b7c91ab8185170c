/*
 * Runs the document's open commands, its drop handler and its direct load against a scripted
 * platform, and checks which image slots change. A test queues the file dialog's answers in
 * platform.fileAnswers, or hands over paths itself, and then compares the slots in ImageStore with
 * the calls and messages the platform recorded. Real temporary files supply the images, while
 * FaultyFileOpener and FailingAllocator bring about failures that a good file would not cause.
 * Since the recorded calls are compared by position, count or full list, a test that loads images
 * as preparation clears the record before the step it examines.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "BmpBuilder.h"
#include "DocFixture.h"
#include "FaultInjection.h"

namespace {

using LoadCommandsTest = DocFixture;

TEST_F(LoadCommandsTest, OpenCommandsLoadTheirOwnSlot)
{
    TempFile first(BmpBytes(2, 2, GradientPixels(2, 2)), "first.bmp");
    TempFile second(BmpBytes(3, 1, GradientPixels(3, 1)), "second.bmp");
    // Answers are used up from the front: OnFileOpen2 below receives second.bmp, and OnFileOpen
    // then receives first.bmp.
    platform.fileAnswers = {second.path(), first.path()};

    doc->OnFileOpen2(); // the second image first
    EXPECT_EQ(ImageStore.state[SLOT_SECOND], SLOT_LOADED);
    EXPECT_EQ(ImageStore.state[SLOT_FIRST], SLOT_EMPTY);
    // The map needs both images, so one loaded slot leaves it empty. It becomes loaded further
    // down although the sizes differ, 2 x 2 against 3 x 1.
    EXPECT_EQ(ImageStore.state[SLOT_MAP], SLOT_EMPTY);
    auto calls = platform.takeCalls();
    EXPECT_EQ(calls.front(), "chooseFile");
    // With only one image there is nothing to compare, so the menu must stay untouched until the
    // other slot is loaded.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "enableCompareMenu"), 0);

    doc->OnFileOpen();
    EXPECT_EQ(ImageStore.state[SLOT_FIRST], SLOT_LOADED);
    EXPECT_EQ(ImageStore.state[SLOT_MAP], SLOT_LOADED);
    calls = platform.takeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "enableCompareMenu"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "title:" + first.path()), 1);
}

TEST_F(LoadCommandsTest, CancelledDialogChangesNothing)
{
    TempFile first(BmpBytes(2, 2, GradientPixels(2, 2)));
    ASSERT_EQ(doc->LoadBmpFile(SLOT_FIRST, first.path()), 1);
    // The address is kept because the state alone would read SLOT_LOADED after an unwanted reload
    // as well.
    const uint8_t* buffer = ImageStore.pixels[SLOT_FIRST];
    // Drops what the preparing load recorded, so that the exact list below can hold just the two
    // dialogs.
    platform.clear();

    platform.fileAnswers = {std::nullopt};
    doc->OnFileOpen();
    doc->OnFileOpen2(); // unscripted: cancelled too
    EXPECT_EQ(platform.takeCalls(), (std::vector<std::string>{"chooseFile", "chooseFile"}));
    EXPECT_EQ(ImageStore.pixels[SLOT_FIRST], buffer);
    EXPECT_EQ(ImageStore.state[SLOT_SECOND], SLOT_EMPTY);
}

TEST_F(LoadCommandsTest, FileThatVanishesOrLocksAfterChoosingFailsSilently)
{
    TempDir dir;
    const std::string vanished = dir.write("gone.bmp", BmpBytes(2, 2, GradientPixels(2, 2)));
    const std::string locked = dir.write("locked.bmp", BmpBytes(2, 2, GradientPixels(2, 2)));
    // OnFileOpen takes the vanished path and OnFileOpen2 the locked one, so each failure concerns
    // a slot of its own.
    platform.fileAnswers = {vanished, locked};
    std::remove(vanished.c_str()); // chosen, then removed before the load
    doc->OnFileOpen();
    chmod(locked.c_str(), 0); // chosen, then made unreadable
    // When the file is still readable despite mode 0, the second command is skipped, as it would
    // load the image and break the expectations below.
    if (access(locked.c_str(), R_OK) != 0) // root reads it anyway
        doc->OnFileOpen2();
    // Holds for one dialog or two, whether or not the second command ran. A message, a title or a
    // wait call would fail it.
    for (const std::string& call : platform.takeCalls())
        EXPECT_EQ(call, "chooseFile");
    EXPECT_EQ(ImageStore.state[SLOT_FIRST], SLOT_EMPTY);
    EXPECT_EQ(ImageStore.state[SLOT_SECOND], SLOT_EMPTY);
}

TEST_F(LoadCommandsTest, DropStopsAtTheFirstFileThatLoads)
{
    TempDir dir;
    // Twenty bytes of text bring the header message ending in 3; the five-byte file in a later
    // test gets the one ending in 1.
    const std::string text = dir.write("notes.txt", std::vector<uint8_t>(20, 'a'));
    const std::string bmp = dir.write("good.bmp", BmpBytes(2, 2, GradientPixels(2, 2)));
    const std::string never = dir.write("never.bmp", BmpBytes(1, 1, GradientPixels(1, 1)));

    // The predicate never asks for a fault, so the opener serves only to count the files opened.
    FaultyFileOpener counting(*doc, [](const std::string&, int) { return false; });
    doc->LoadDroppedFiles({text, bmp, never}, SLOT_SECOND);
    EXPECT_EQ(counting.opened, 2); // the third is never opened
    EXPECT_EQ(ImageStore.state[SLOT_SECOND], SLOT_LOADED);
    // Width 2 identifies good.bmp; never.bmp would have given 1.
    EXPECT_EQ(ImageStore.width[SLOT_SECOND], 2);
    const auto calls = platform.takeCalls();
    EXPECT_EQ(calls.front(), "message:BMP File Header異常 3");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "title:" + bmp), 1);
}

TEST_F(LoadCommandsTest, DropOfAFolderAndABmpLoadsTheBmpSilently)
{
    TempDir dir;
    const std::string bmp = dir.write("good.bmp", BmpBytes(2, 2, GradientPixels(2, 2)));
    // The folder comes first, so the handler has to pass over it to reach the image.
    doc->LoadDroppedFiles({dir.path(), bmp}, SLOT_FIRST);
    EXPECT_EQ(ImageStore.state[SLOT_FIRST], SLOT_LOADED);
    const auto calls = platform.takeCalls();
    EXPECT_EQ(calls.front(), "beginWait"); // no message for the folder
}

TEST_F(LoadCommandsTest, DropWhereEveryFileFailsShowsEachMessageInOrder)
{
    TempDir dir;
    const std::string a = dir.write("a.bmp", std::vector<uint8_t>(5, 0));
    const std::string b = dir.write("b.bmp", BmpBytes(1, 1, GradientPixels(1, 1), BmpOptions().withBitCount(32)));
    doc->LoadDroppedFiles({a, b}, SLOT_FIRST);
    // An empty drop must add nothing: the list below holds only the two messages of the drop
    // before it.
    doc->LoadDroppedFiles({}, SLOT_FIRST);
    EXPECT_EQ(platform.takeCalls(),
              (std::vector<std::string>{"message:BMP File Header異常 1", "message:BMP Inf. Header biBitCount 異常"}));
}

TEST_F(LoadCommandsTest, FileErrorEndsTheDrop)
{
    TempDir dir;
    const std::string broken = dir.write("broken.bmp", BmpBytes(2, 2, GradientPixels(2, 2)));
    const std::string good = dir.write("good.bmp", BmpBytes(2, 2, GradientPixels(2, 2)));
    // Fails the seek with index 0, so broken.bmp cannot be read although its contents are valid.
    FaultyFileOpener faulty(*doc, [](const std::string& kind, int index) { return kind == "seek" && index == 0; });
    // A file with a bad format lets the drop go on to the next path, but a read error ends it:
    // good.bmp is not opened and the slot stays empty.
    doc->LoadDroppedFiles({broken, good}, SLOT_FIRST);
    EXPECT_EQ(faulty.opened, 1);
    EXPECT_EQ(platform.takeMessages(), std::vector<std::string>{"An error occurred while reading " + broken + "."});
    EXPECT_EQ(ImageStore.state[SLOT_FIRST], SLOT_EMPTY);
}

TEST_F(LoadCommandsTest, LoadAfterFailedSlotLeavesNoDanglingPicture)
{
    // Slot 1 loses its buffer to a failed allocation; loading slot 2 then
    // retakes the snapshot, which must no longer name slot 1's old buffer.
    TempFile first(BmpBytes(2, 2, GradientPixels(2, 2)), "a.bmp");
    TempFile second(BmpBytes(2, 2, GradientPixels(2, 2)), "b.bmp");
    ASSERT_EQ(doc->LoadBmpFile(SLOT_FIRST, first.path()), 1);
    ASSERT_EQ(doc->LoadBmpFile(SLOT_SECOND, second.path()), 1);
    {
        // Refuses every allocation, but only within this scope, because the load of slot 2
        // afterwards has to succeed.
        FailingAllocator failing(*doc, [](int, std::size_t) { return true; });
        EXPECT_EQ(doc->LoadBmpFile(SLOT_FIRST, first.path()), 0);
    }
    platform.clear();
    ASSERT_EQ(doc->LoadBmpFile(SLOT_SECOND, second.path()), 1);
    EXPECT_EQ(DisplaySnapshot.state[SLOT_FIRST], SLOT_EMPTY);
    EXPECT_EQ(DisplaySnapshot.pixels[SLOT_FIRST], nullptr);
    platform.clear();
}

} // namespace
