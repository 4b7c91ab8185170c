// The pairing of two trees: pictures by relative path in byte order, lone
// files as missing or new, other files skipped and counted, and the trees
// that cannot be walked as error entries.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "BmpBuilder.h"
#include "batch/BatchTree.h"

namespace {

class BatchTreeTest : public ::testing::Test {
protected:
    // Parent folders are created first, since tests name files in subfolders that do not exist
    // yet. The single byte is no valid picture, which is enough because pairing goes by name and
    // not by content.
    std::string file(const std::string& relative) const
    {
        const std::filesystem::path path = std::filesystem::path(dir.path()) / relative;
        std::filesystem::create_directories(path.parent_path());
        return dir.write(relative, {'x'});
    }

    // "path kind" of each entry.
    static std::vector<std::string> listed(const BatchListing& listing)
    {
        // Indexed by the numeric value of the entry's kind, so the order here must follow the
        // enumerators; reordering or inserting one would mislabel entries or read past the end.
        static const char* const kinds[] = {"pair", "missing", "new", "error"};
        std::vector<std::string> out;
        for (const BatchEntry& e : listing.entries)
            out.push_back(e.path + " " + kinds[static_cast<int>(e.kind)]);
        return out;
    }

    // Must stay declared before the two paths below, whose initialisers call dir.path(): members
    // are initialised in declaration order.
    TempDir dir;
    const std::string expected = dir.path() + "/expected";
    const std::string actual = dir.path() + "/actual";
};

TEST_F(BatchTreeTest, PairsByRelativePathInByteOrder)
{
    // The names pin down the order: 'B' (0x42) sorts before 'a' (0x61), '.' (0x2E) before '/'
    // (0x2F), and the byte 0xFF last, which holds only if bytes compare as unsigned. The
    // mixed-case endings must count as pictures too.
    for (const char* both : {"a.png", "a/x.bmp", "B.PNG", "deep/er/z.Png", "\xff.png"}) {
        file("expected/" + std::string(both));
        file("actual/" + std::string(both));
    }
    file("expected/gone.bmp");
    file("actual/fresh.png");
    file("expected/notes.txt");
    file("actual/a/readme");
    file("expected/png");

    const BatchListing listing = ListPairs(expected, actual);
    EXPECT_EQ(listing.failure, "");
    EXPECT_EQ(listed(listing), (std::vector<std::string>{"B.PNG pair", "a.png pair", "a/x.bmp pair", "deep/er/z.Png pair",
                                                         "fresh.png new", "gone.bmp missing", "\xff.png pair"}));
    // These are notes.txt, a/readme and the file named just png, which has no dot and so no
    // ending.
    EXPECT_EQ(listing.skipped, 3);
}

TEST_F(BatchTreeTest, LoopsAndDanglingPicturesAreErrorEntries)
{
    file("expected/ok.png");
    file("actual/ok.png");
    std::filesystem::create_directories(actual + "/sub");
    // The target is resolved from the folder holding the link, so it leads to the actual folder,
    // and following it would descend through sub/up without end.
    ASSERT_EQ(::symlink("..", (actual + "/sub/up").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere.png", (expected + "/dangling.png").c_str()), 0);
    // A dangling link is judged by its name: with a picture's ending it becomes an error entry,
    // with any other it is merely counted as skipped.
    ASSERT_EQ(::symlink("nowhere.txt", (expected + "/dangling.txt").c_str()), 0);

    const BatchListing listing = ListPairs(expected, actual);
    EXPECT_EQ(listed(listing), (std::vector<std::string>{"dangling.png error", "ok.png pair", "sub/up error"}));
    EXPECT_EQ(listing.entries[0].message, expected + "/dangling.png: No such file or directory");
    EXPECT_EQ(listing.entries[2].message, actual + "/sub/up: a symbolic link leads back into a folder that holds it");
    EXPECT_EQ(listing.skipped, 1); // the link to nowhere.txt
}

TEST_F(BatchTreeTest, ARootThatCannotBeReadIsAFailure)
{
    file("expected/a.png");
    const std::string notAFolder = file("plain.png");
    // One run has a missing second folder, the other a regular file as its first. In both, the
    // readable side holds a.png, so the empty entry list shows that a failed root does not report
    // the other side's files as missing or new.
    for (const auto& [first, second] : {std::pair{expected, dir.path() + "/none"}, {notAFolder, expected}}) {
        const BatchListing listing = ListPairs(first, second);
        EXPECT_TRUE(listing.entries.empty());
        EXPECT_EQ(listing.failure.rfind("cannot read the folder ", 0), 0u) << listing.failure;
    }
}

TEST(BatchTreeNames, PicturesByTheirEnding)
{
    // Only the last ending counts, in any case, and a name that is nothing but the ending with its
    // dot still qualifies.
    for (const char* name : {"a.bmp", "a.BMP", "x.PnG", ".png", "a.b.png"})
        EXPECT_TRUE(IsPictureName(name)) << name;
    for (const char* name : {"png", "a.pngx", "a.jpg", "a.bmp.txt", "bmp", ""})
        EXPECT_FALSE(IsPictureName(name)) << name;
    EXPECT_EQ(JoinPath("root", "a/b.png"), "root/a/b.png");
    EXPECT_EQ(JoinPath("root/", "b.png"), "root/b.png");
    // An empty root must not add a slash, which would turn a relative path into one from the file
    // system's root.
    EXPECT_EQ(JoinPath("", "b.png"), "b.png");
}

} // namespace
