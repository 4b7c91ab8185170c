/*
 * Runs the document's comparison, result and settings commands against a platform that records its
 * calls. A test loads small BMP images into the first two slots, drops the calls those loads
 * recorded, then runs a command and compares the recorded sequence with the expected one. The
 * outcome is read from the global ImageStore and DisplaySnapshot and from the document's compared
 * flag. Since that state outlives a single command, tests plant impossible or unlikely counts
 * beforehand to tell a fresh count from a stale one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BmpBuilder.h"
#include "DocFixture.h"
#include "FaultInjection.h"

namespace {

using Command = void (COrtlanDoc::*)();

struct NamedCommand {
    const char* name;
    Command command;
};

const NamedCommand kCompareCommands[] = {
    {"OnCompareSimple", &COrtlanDoc::OnCompareSimple},
    {"OnCompareFuzzy1", &COrtlanDoc::OnCompareFuzzy1},
    {"OnCompareFuzzy2", &COrtlanDoc::OnCompareFuzzy2},
};

// What a refused comparison leaves behind: the wait cursor is shown and taken away, with no
// painting, view update or result in between.
const std::vector<std::string> kRefused = {"beginWait", "endWait"};

class CompareCommandsTest : public DocFixture {
protected:
    // A failed ASSERT returns from this helper alone; the calling test is marked failed but
    // carries on.
    void load(int slot, int width, int height, const std::vector<Bgr>& pixels)
    {
        TempFile file(BmpBytes(width, height, pixels));
        ASSERT_EQ(doc->LoadBmpFile(slot, file.path()), 1);
    }

    // Two 4 x 3 images, the second `second`; the calls of the loads are dropped.
    void loadPair(const std::vector<Bgr>& second)
    {
        load(SLOT_FIRST, 4, 3, GradientPixels(4, 3));
        load(SLOT_SECOND, 4, 3, second);
        platform.clear();
    }

    // Smart pointers have no ->* operator, so the member pointer is applied to the raw pointer
    // from get().
    void run(Command command) { (doc.get()->*command)(); }
};

TEST_F(CompareCommandsTest, SuccessfulComparisonPaintsRepaintsAndReportsInOrder)
{
    for (const NamedCommand& c : kCompareCommands) {
        SCOPED_TRACE(c.name);
        loadPair(GradientPixels(4, 3));
        platform.snapshotsSeen.clear();
        // No count can be -1, so a 12 seen later must have been written by this command.
        ImageStore.matchCount = -1;
        int countInDialog = 0;
        int waitInDialog = -1;
        // The values are taken while the dialog is up, because after the command returns nothing
        // shows whether the count was ready before the report. The callback refers to locals of
        // this pass, so each pass installs a new one.
        platform.onResultDialog = [&] {
            countInDialog = ImageStore.matchCount;
            waitInDialog = platform.waitDepth();
        };

        run(c.command);
        EXPECT_EQ(platform.takeCalls(), (std::vector<std::string>{"beginWait", "paint:3", "paint:4", "endWait",
                                                                  "updateAllViews", "result"}));
        // All 4 x 3 = 12 pixels match, as both slots hold the same picture.
        EXPECT_EQ(countInDialog, 12);
        EXPECT_EQ(waitInDialog, 0); // the cursor ended before the report
        EXPECT_EQ(doc->m_bCompared, 1);
        EXPECT_EQ(DisplaySnapshot.compared, 1);
        // There is one snapshot for each of the two paint calls. Both must already carry the
        // compared flag and the current map buffer, so the snapshot has to be refreshed before
        // painting starts.
        ASSERT_EQ(platform.snapshotsSeen.size(), 2u);
        for (const DisplaySnapshotState& seen : platform.snapshotsSeen) {
            EXPECT_EQ(seen.compared, 1);
            EXPECT_EQ(seen.pixels[SLOT_MAP], ImageStore.pixels[SLOT_MAP]);
        }
        EXPECT_TRUE(doc->OnUpdateCompareResult());
    }
}

TEST_F(CompareCommandsTest, CountFollowsTheMethodAndTheThresholdsOfTheMoment)
{
    // Pixel 1 differs by 5 in green, pixel 6 by 100 in red: the neighbourhood
    // of pixel 6 holds nothing that close.
    std::vector<Bgr> second = GradientPixels(4, 3);
    // The sum is computed as int, so the cast brings it back to a byte.
    second[1].g = static_cast<uint8_t>(second[1].g + 5);
    second[6].r = static_cast<uint8_t>(second[6].r + 100);
    loadPair(second);

    // Two of the 12 pixels differ, so an exact comparison counts 10. A luminance threshold of 10
    // admits the difference of 5 but not that of 100, giving 11; a threshold of 4 admits neither,
    // giving 10; 255 admits both, giving 12.
    const struct {
        Command command;
        int32_t luminance;
        int32_t expected;
    } cases[] = {
        {&COrtlanDoc::OnCompareSimple, 10, 10},
        {&COrtlanDoc::OnCompareFuzzy1, 10, 11},
        {&COrtlanDoc::OnCompareFuzzy1, 4, 10},
        {&COrtlanDoc::OnCompareFuzzy2, 10, 11},
        {&COrtlanDoc::OnCompareFuzzy1, 255, 12},
    };
    // The images are loaded once for all the cases, so each comparison has to overwrite the map
    // left by the one before and read the threshold afresh.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.luminance << " expecting " << c.expected);
        ImageStore.luminanceThreshold = c.luminance;
        run(c.command);
        EXPECT_EQ(ImageStore.matchCount, c.expected);
        // 結果 from the menu counts the same map again, with no painting.
        platform.clear();
        ImageStore.matchCount = -1;
        doc->OnCompareResult();
        EXPECT_EQ(platform.takeCalls(), std::vector<std::string>{"result"});
        EXPECT_EQ(ImageStore.matchCount, c.expected);
        EXPECT_EQ(ImageStore.luminanceThreshold, c.luminance);
    }
}

TEST_F(CompareCommandsTest, RefusedComparisonOnlyShowsTheWaitCursor)
{
    const struct {
        const char* name;
        bool first;
        bool second;
    } loads[] = {{"nothing loaded", false, false}, {"only the first", true, false}, {"only the second", false, true}};
    for (const auto& l : loads) {
        SCOPED_TRACE(l.name);
        // The store is global, so without this reset an image from the previous pass would still
        // be there and the comparison might not be refused.
        ResetImageStoreForTest();
        doc = std::make_unique<COrtlanDoc>(platform, &platform);
        if (l.first)
            load(SLOT_FIRST, 4, 3, GradientPixels(4, 3));
        if (l.second)
            load(SLOT_SECOND, 4, 3, GradientPixels(4, 3));
        platform.clear();
        // An arbitrary count that no 4 x 3 map could give; a refused command must leave it alone.
        ImageStore.matchCount = 77;
        for (const NamedCommand& c : kCompareCommands) {
            SCOPED_TRACE(c.name);
            run(c.command);
            EXPECT_EQ(platform.takeCalls(), kRefused);
            EXPECT_EQ(doc->m_bCompared, 0);
            EXPECT_EQ(DisplaySnapshot.compared, 0);
            EXPECT_EQ(ImageStore.matchCount, 77);
            EXPECT_FALSE(doc->OnUpdateCompareResult());
        }
    }
}

TEST_F(CompareCommandsTest, MapWithoutBufferIsRefusedAndNotCounted)
{
    loadPair(GradientPixels(4, 3));
    doc->OnCompareSimple();
    EXPECT_EQ(ImageStore.matchCount, 12);
    {
        // The image loads; the new map cannot be had (the second request).
        FailingAllocator failing(*doc, [](int index, std::size_t) { return index == 1; });
        load(SLOT_SECOND, 4, 3, GradientPixels(4, 3));
    }
    EXPECT_EQ(platform.takeMessages(), std::vector<std::string>{"空きメモリ不足"});
    // The map is marked loaded although it has no buffer, so the state alone does not tell a
    // command that it may touch the pixels.
    ASSERT_EQ(ImageStore.state[SLOT_MAP], SLOT_LOADED);
    ASSERT_EQ(ImageStore.pixels[SLOT_MAP], nullptr);
    for (const NamedCommand& c : kCompareCommands) {
        SCOPED_TRACE(c.name);
        run(c.command);
        EXPECT_EQ(platform.takeCalls(), kRefused);
    }
    // With no buffer to count, the result command shows no dialog and keeps the earlier 12.
    doc->OnCompareResult();
    EXPECT_TRUE(platform.takeCalls().empty());
    EXPECT_EQ(ImageStore.matchCount, 12);
    EXPECT_EQ(doc->m_bCompared, 0);
}

TEST_F(CompareCommandsTest, FailedLoadAfterAComparisonKeepsTheResultButRefusesTheNext)
{
    // Both ways a load can lose slot 1's buffer after a comparison: no memory
    // for the new one, and a read error in the middle of its rows. Neither may
    // leave a comparison reading a released buffer (the sanitizer build checks).
    TempFile file(BmpBytes(2, 5, GradientPixels(2, 5)), "next.bmp");
    const std::string readError = "An error occurred while reading " + file.path() + ".";
    for (const bool allocationFails : {true, false}) {
        SCOPED_TRACE(allocationFails ? "allocation fails" : "read error in the rows");
        loadPair(GradientPixels(4, 3));
        doc->OnCompareSimple();
        platform.clear();
        {
            // Both injectors are installed on each pass, but allocationFails lets just one of them
            // act. The first two reads go to the headers, so the failing read comes after them.
            FailingAllocator failing(*doc, [&](int, std::size_t) { return allocationFails; });
            FaultyFileOpener faulty(*doc, [&](const std::string& kind, int index) {
                return !allocationFails && kind == "read" && index == 3;
            });
            EXPECT_EQ(doc->LoadBmpFile(SLOT_FIRST, file.path()), 0); // slot 1 is left empty
        }
        EXPECT_EQ(platform.takeMessages(), std::vector<std::string>{allocationFails ? "空きメモリ不足" : readError});
        EXPECT_EQ(ImageStore.pixels[SLOT_FIRST], nullptr);
        for (auto command : {&COrtlanDoc::OnCompareSimple, &COrtlanDoc::OnCompareFuzzy1, &COrtlanDoc::OnCompareFuzzy2}) {
            (doc.get()->*command)();
            EXPECT_EQ(platform.takeCalls(), kRefused);
        }
        // Neither the failed load nor the refused commands clear the flag, so the result of the
        // last good comparison can still be asked for.
        EXPECT_EQ(doc->m_bCompared, 1);
        EXPECT_EQ(DisplaySnapshot.compared, 1);
        EXPECT_TRUE(doc->OnUpdateCompareResult());
        EXPECT_EQ(ImageStore.matchCount, 12);
    }
}

TEST_F(CompareCommandsTest, ResultIsEnabledExactlyWhileCompared)
{
    EXPECT_FALSE(doc->OnUpdateCompareResult());
    loadPair(GradientPixels(4, 3));
    EXPECT_FALSE(doc->OnUpdateCompareResult());
    doc->OnCompareFuzzy2();
    EXPECT_TRUE(doc->OnUpdateCompareResult());
    // A load that succeeds clears the flag, unlike a failed one. The new map covers the area
    // common to 4 x 3 and 3 x 3, hence the 9 matches at the end.
    load(SLOT_SECOND, 3, 3, GradientPixels(3, 3));
    EXPECT_FALSE(doc->OnUpdateCompareResult());
    EXPECT_EQ(ImageStore.matchCount, 12); // kept until the next count
    doc->OnCompareSimple();
    EXPECT_TRUE(doc->OnUpdateCompareResult());
    EXPECT_EQ(ImageStore.matchCount, 9);
}

TEST_F(CompareCommandsTest, ResultWithoutAMapDoesNothing)
{
    load(SLOT_FIRST, 4, 3, GradientPixels(4, 3));
    platform.clear();
    ImageStore.matchCount = 77;
    doc->OnCompareResult();
    EXPECT_TRUE(platform.takeCalls().empty());
    EXPECT_EQ(ImageStore.matchCount, 77);
}

TEST_F(CompareCommandsTest, EmptyMapIsRefusedAndCountsZero)
{
    load(SLOT_FIRST, 4, 3, GradientPixels(4, 3));
    load(SLOT_SECOND, 4, 0, {}); // a picture with no rows: a 0-byte map
    platform.clear();
    ASSERT_EQ(ImageStore.state[SLOT_MAP], SLOT_LOADED);
    doc->OnCompareSimple();
    EXPECT_EQ(platform.takeCalls(), kRefused);
    ImageStore.matchCount = 77;
    doc->OnCompareResult();
    // An empty map has a buffer, so the result command counts it as 0 and reports, whereas a map
    // without a buffer gets no dialog.
    EXPECT_EQ(platform.takeCalls(), std::vector<std::string>{"result"});
    EXPECT_EQ(ImageStore.matchCount, 0);
}

TEST_F(CompareCommandsTest, SettingsAreCopiedBackOnlyOnOk)
{
    int shownLuminance = -1;
    int shownRange = -1;
    // The answers are used in order, one per dialog. This one accepts; the next also writes to its
    // arguments but returns false, and those values must be dropped.
    platform.settingsAnswers.push_back([&](int& luminance, int& range) {
        shownLuminance = luminance;
        shownRange = range;
        luminance = 25;
        range = 8;
        return true;
    });
    platform.settingsAnswers.push_back([](int& luminance, int& range) {
        luminance = 99;
        range = 0;
        return false;
    });
    doc->OnFileSetting();
    EXPECT_EQ(shownLuminance, 10);
    EXPECT_EQ(shownRange, 1);
    EXPECT_EQ(ImageStore.luminanceThreshold, 25);
    EXPECT_EQ(ImageStore.rangeThreshold, 8);
    doc->OnFileSetting();
    EXPECT_EQ(ImageStore.luminanceThreshold, 25);
    EXPECT_EQ(ImageStore.rangeThreshold, 8);
    EXPECT_EQ(platform.takeCalls(), (std::vector<std::string>{"settings", "settings"}));
}

} // namespace
