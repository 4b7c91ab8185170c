// SHA-256 against the standard's examples, fed whole and in pieces that cut
// its 64-byte blocks anywhere, and a file's size and digest as a run records
// them.

#include <gtest/gtest.h>

#include "BmpBuilder.h"
#include "Sha256.h"

namespace {

// Each message goes through Sha256Hex in one call and then through add() in pieces, so a fault in
// carrying a partial block over shows up as a digest that depends on the piece size.
TEST(Sha256Test, GivesTheStandardsDigests)
{
    // The lengths matter as much as the text. 56 bytes leave no room in the first block for the
    // padding byte and the 8-byte length (56 + 1 + 8 = 65), so padding spills into a second block.
    const struct {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        EXPECT_EQ(Sha256Hex(c.text), c.digest);
        // Pieces of 63 and 65 bytes shift against the 64-byte block edge by one byte each time,
        // while 1000001 exceeds the longest text and gives a single add(). The empty text never
        // enters the inner loop, so hex() must also work without any add().
        for (const std::size_t piece : {1u, 7u, 63u, 64u, 65u, 1000u, 1000001u}) {
            Sha256 sha;
            for (std::size_t at = 0; at < c.text.size(); at += piece)
                sha.add(std::string_view(c.text).substr(at, piece));
            EXPECT_EQ(sha.hex(), c.digest) << piece;
        }
    }
}

TEST(Sha256Test, DigestsAFileOrSaysWhyNot)
{
    TempDir dir;
    const std::string file = dir.write("f.bin", std::vector<uint8_t>(100000, 'a'));
    std::string error;
    const std::optional<FileDigest> digest = DigestFile(file, error);
    ASSERT_TRUE(digest) << error;
    EXPECT_EQ(digest->bytes, 100000);
    EXPECT_EQ(digest->sha256, Sha256Hex(std::string(100000, 'a')));
    EXPECT_FALSE(DigestFile(dir.path() + "/none", error));
    EXPECT_EQ(error, "No such file or directory");
    // The same error string is reused, so an exact match here also shows that a new failure
    // replaces the earlier message.
    EXPECT_FALSE(DigestFile(dir.path(), error));
    EXPECT_EQ(error, "not a regular file");

    EXPECT_EQ(FileSha256(dir.write("abc", {'a', 'b', 'c'})),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // FileSha256 has no error parameter; a file that cannot be read yields an empty string.
    EXPECT_EQ(FileSha256(dir.path() + "/none"), "");
}

} // namespace
