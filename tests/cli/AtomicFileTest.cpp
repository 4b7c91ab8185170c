// Files appear whole or not at all: written under a temporary name beside
// their place and renamed into it, with one wording for every failure.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "AtomicFile.h"
#include "BatchFixture.h"

namespace {

// Directory order is unspecified, so the names are sorted to be compared. Hidden names are listed
// too, which lets a leftover temporary file show.
std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(AtomicFileTest, ReplacesAFileWholeAndLeavesNothingElse)
{
    TempDir dir;
    const std::string path = dir.write("out.txt", {'o', 'l', 'd'});
    // The second pass replaces the text of the first with a different one, so each mode is seen to
    // do its own replacing.
    for (const bool sync : {false, true}) {
        const std::string text = sync ? "synced" : "new text";
        // An empty string means success; a failure returns its message instead.
        EXPECT_EQ(WriteFileAtomically(path, text, sync), "");
        EXPECT_EQ(ReadText(path), text);
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out.txt"});
    }
    // A new file gets the permissions any new file gets, not the
    // temporary's private ones.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    ::umask(022);
    // With the mask at 022 a new file must end as 0666 & ~022, which is 0644.
    EXPECT_EQ(WriteFileAtomically(dir.path() + "/fresh", "x", false), "");
    ::umask(mask);
    EXPECT_EQ(std::filesystem::status(dir.path() + "/fresh").permissions(),
              std::filesystem::perms(0644));
}

TEST(AtomicFileTest, AFailureLeavesTheOldFileAndSaysWhatFailed)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path() + "/taken");
    const std::string old = dir.write("old.txt", {'o'});
    const std::vector<std::string> before = namesIn(dir.path());

    const std::string taken = dir.path() + "/taken";
    // A file cannot be renamed over a folder. rfind(..., 0) == 0 tests for a beginning, so the
    // system's own reason is left open.
    EXPECT_EQ(WriteFileAtomically(taken, "x", false).rfind("cannot replace " + taken + ": ", 0), 0u);
    const std::string nowhere = dir.path() + "/none/x.txt";
    EXPECT_EQ(WriteFileAtomically(nowhere, "x", false),
              "cannot create a file in the folder of " + nowhere + ": No such file or directory");
    {
        AtomicFile file(old);
        file.append("new", 3);
        // The first failure is the one kept: the later one does not replace it, and commit() then
        // reports it and leaves the old file in place.
        file.fail("the picture has no pixels");
        file.fail("a later failure");
        EXPECT_EQ(file.commit(true), "cannot write " + old + ": the picture has no pixels");
    }
    EXPECT_EQ(ReadText(old), "o");
    EXPECT_EQ(namesIn(dir.path()), before);
}

TEST(AtomicFileTest, RowsWrittenAtTheirPlacesFromSeveralThreads)
{
    TempDir dir;
    const std::string path = dir.path() + "/rows";
    AtomicFile file(path);
    constexpr int kRows = 64;
    // 64 rows of 4 bytes and one more make 257.
    file.resize(kRows * 4 + 1); // the last byte is never written: zero
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Thread t takes rows t, t + 4, t + 8 and so on, so no two threads write the same
            // bytes and the test needs no lock.
            for (int row = t; row < kRows; row += 4) {
                const char bytes[4] = {char('a' + row % 26), 'b', 'c', '\n'};
                file.writeAt(bytes, 4, int64_t{row} * 4);
            }
        });
    // Every writer must have ended before commit() puts the file in its place.
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_EQ(file.commit(false), "");
    const std::string text = ReadText(path);
    ASSERT_EQ(text.size(), kRows * 4u + 1);
    for (int row = 0; row < kRows; ++row)
        EXPECT_EQ(text.substr(static_cast<std::size_t>(row) * 4, 4), std::string(1, char('a' + row % 26)) + "bc\n");
    EXPECT_EQ(text.back(), '\0');
}

TEST(AtomicFileTest, PathParts)
{
    EXPECT_EQ(FolderOf("a/b/c.png"), "a/b");
    // A bare name gives ".", a folder that can be opened, where an empty string could not; a file
    // in the root keeps "/".
    EXPECT_EQ(FolderOf("c.png"), ".");
    EXPECT_EQ(FolderOf("/c.png"), "/");
    EXPECT_EQ(NameOf("a/b/c.png"), "c.png");
    EXPECT_EQ(NameOf("c.png"), "c.png");
}

} // namespace
