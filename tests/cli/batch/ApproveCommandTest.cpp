// The command the report's viewer shows for approving one entry: words a
// shell takes as they are, a pattern that --only matches against that path
// alone; and the folders a run compared, read back from its entries.

#include <gtest/gtest.h>

#include "approve/ApprovalPlan.h"
#include "batch/ApproveCommand.h"
#include "batch/RunFolders.h"

namespace {

// Covers the two layers of quoting separately first, then together in a whole command.
TEST(ApproveCommandTest, QuotesForTheShellAndEscapesThePattern)
{
    EXPECT_EQ(ShellWord("screens/a-1_b.png"), "screens/a-1_b.png");
    // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote
    // and opens them again: it's becomes 'it'\''s'. Everything else in the word stays literal
    // between the quotes.
    EXPECT_EQ(ShellWord("it's $HOME `x` *"), "'it'\\''s $HOME `x` *'");
    // Without the quotes an empty word would vanish from the command line and shift the arguments
    // after it.
    EXPECT_EQ(ShellWord(""), "''");
    EXPECT_EQ(ShellWord("日本"), "'日本'");
    // The closing bracket needs no backslash, because with its opening bracket escaped it has no
    // special meaning.
    EXPECT_EQ(PatternMatching("a*[b]?\\c.png"), "a\\*\\[b]\\?\\\\c.png");

    // The leading dash would make the folder look like an option, so the command is expected to
    // write it as ./-expected.
    RunFolders folders{"-expected", "/work/actual dir"};
    // The pattern is escaped first and quoted second: n*.png becomes n\*.png, and the backslash
    // and star then force the shell quotes. A plain name such as gone.png needs neither.
    EXPECT_EQ(ApproveCommand("report", folders, "new/n*.png", false),
              "ortlan-compare --approve report ./-expected '/work/actual dir' --only 'new/n\\*.png'");
    EXPECT_EQ(ApproveCommand("r", folders, "gone.png", true),
              "ortlan-compare --approve r ./-expected '/work/actual dir' --only gone.png --approve-missing");
}

TEST(ApproveCommandTest, ThePatternOfAPathMatchesItAlone)
{
    // Special names sit beside decoys that their unescaped form would match: a*.png beside
    // a-b.png, [x].png beside x.png, q?.png beside qq.png.
    const std::vector<std::string> paths = {"a*.png", "a-b.png", "[x].png", "x.png", "q?.png", "qq.png",
                                            "dir/star\\.png", "dir/star.png", "line\nfeed.png", "sub/a*.png"};
    for (const std::string& path : paths)
        for (const std::string& other : paths)
            EXPECT_EQ(PatternMatches(PatternMatching(path), other), path == other) << path << " against " << other;
    EXPECT_TRUE(PatternMatches("*.png", "deep/down/x.png")); // '*' takes '/' too
    EXPECT_TRUE(PatternMatches("screens/*", "screens/a/b.png"));
    EXPECT_FALSE(PatternMatches("screens/*", "other/a.png"));
}

// An empty path stands for a side on which the entry has no file.
EntryResult entry(const std::string& path, const std::string& first, const std::string& second)
{
    EntryResult e;
    e.path = path;
    e.first.path = first;
    e.second.path = second;
    return e;
}

TEST(RunFoldersTest, ReadsTheFoldersBackFromTheEntries)
{
    std::string problem;
    // Each folder is what remains of a file's path once the entry's path and the slashes before it
    // are removed, so act//a.png and act/c.png both give act. Empty sides say nothing about their
    // folder and do not conflict.
    std::optional<RunFolders> folders =
        FoldersOfRun({entry("a.png", "exp/a.png", "act//a.png"), entry("s/b.png", "exp/s/b.png", ""),
                      entry("c.png", "", "act/c.png"), entry("e.png", "", "")},
                     problem);
    ASSERT_TRUE(folders) << problem;
    EXPECT_EQ(folders->expected, "exp");
    EXPECT_EQ(folders->actual, "act");
    // A side no entry names leaves its folder empty without failing, and the root folder keeps its
    // slash.
    folders = FoldersOfRun({entry("a.png", "", "/a.png")}, problem);
    ASSERT_TRUE(folders) << problem;
    EXPECT_EQ(folders->expected, "");
    EXPECT_EQ(folders->actual, "/");

    EXPECT_FALSE(FoldersOfRun({entry("a.png", "exp/a.png", ""), entry("b.png", "other/b.png", "")}, problem));
    EXPECT_EQ(problem, "the results are of more than one expected folder: exp and other");
    EXPECT_FALSE(FoldersOfRun({entry("a.png", "exp/b.png", "")}, problem));
    EXPECT_EQ(problem, "the results name the file exp/b.png for the entry a.png");
    // The text does end in a.png, but not after a slash, so it names a different file.
    EXPECT_FALSE(FoldersOfRun({entry("a.png", "", "xa.png")}, problem));
}

} // namespace
