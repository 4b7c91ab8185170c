// SHA-256 against the published test vectors, across block boundaries and
// in pieces of any size.

#include <gtest/gtest.h>

#include "BmpBuilder.h"
#include "Sha256.h"

namespace {

std::string digestOf(const std::string& text, std::size_t piece)
{
    Sha256 digest;
    for (std::size_t at = 0; at < text.size(); at += piece)
        digest.add(std::string_view(text).substr(at, piece));
    return digest.hex();
}

TEST(Sha256Test, GivesThePublishedDigests)
{
    const struct {
        std::string text;
        const char* digest;
    } vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& v : vectors)
        for (const std::size_t piece : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{1000001}}) {
            SCOPED_TRACE(std::to_string(v.text.size()) + " bytes in pieces of " + std::to_string(piece));
            EXPECT_EQ(digestOf(v.text, piece), v.digest);
        }
}

TEST(Sha256Test, OfAFile)
{
    TempDir dir;
    EXPECT_EQ(FileSha256(dir.write("abc", {'a', 'b', 'c'})),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(FileSha256(dir.path() + "/none"), "");
}

} // namespace
