// The reader as a library: each way a file is refused comes back as its own
// value, with the errno where the system gave one and the exact text the
// document shows for it.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "BmpBuilder.h"
#include "FaultInjection.h"
#include "io/BmpReader.h"
#include "io/BmpRowSource.h"

namespace {

// Opens BMP files that are broken in known ways and checks the error value, the errno and the
// message text that come back, for BmpReader and for BmpRowSource. A table of RefusalCase covers
// what real files on disk can show: makeFile creates the file inside the test's own TempDir and
// returns its path, which is then opened. Separate tests pass in other openers for files that
// deliver less than they claim and for reads that fail. A row source can report an error from Open
// or later from readRows, and both carry the same two fields.
struct RefusalCase {
    const char* name;
    std::function<std::string(const TempDir&)> makeFile;
    DecodeError error;
    int osError;
    const char* message; // null: refused without a message box
};

// No terminating zero is added, so the length of the text is the size of the file. The digits
// count positions: "BM345678901" is 11 bytes, short of the 14-byte file header, and the 20-byte
// texts are short of the 54 bytes of both headers. "MB" at 20 bytes must still give FileHeader3,
// so the signature is judged before the info header's length.
std::vector<uint8_t> Text(const std::string& text)
{
    return {text.begin(), text.end()};
}

std::vector<RefusalCase> RefusalCases()
{
    return {
        {"Missing", [](const TempDir& d) { return d.path() + "/missing.bmp"; }, DecodeError::CannotOpen, ENOENT,
         nullptr},
        {"Folder", [](const TempDir& d) {
             std::filesystem::create_directory(d.path() + "/folder.bmp");
             return d.path() + "/folder.bmp";
         },
         DecodeError::Folder, 0, nullptr},
        {"Fifo", [](const TempDir& d) {
             const std::string path = d.path() + "/fifo.bmp";
             // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
             // The fifo has no writer, so a plain blocking open for reading would hang the test.
             EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
             return path;
         },
         DecodeError::NotRegularFile, 0, nullptr},
        {"ShorterThanTheFileHeader", [](const TempDir& d) { return d.write("a.bmp", Text("BM345678901")); },
         DecodeError::FileHeader1, 0, "BMP File Header異常 1"},
        {"NotBm", [](const TempDir& d) { return d.write("a.bmp", Text("MB345678901234567890")); },
         DecodeError::FileHeader3, 0, "BMP File Header異常 3"},
        {"ShorterThanBothHeaders", [](const TempDir& d) { return d.write("a.bmp", Text("BM345678901234567890")); },
         DecodeError::InfoHeader1, 0, "BMP Inf. Header異常 1"},
        {"ThirtyTwoBits", [](const TempDir& d) {
             return d.write("a.bmp", BmpBytes(3, 2, GradientPixels(3, 2), BmpOptions().withBitCount(32)));
         },
         DecodeError::BitCount, 0, "BMP Inf. Header biBitCount 異常"},
    };
}

class ReaderRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(ReaderRefusal, ComesBackAsItsOwnValue)
{
    TempDir dir;
    const std::string path = GetParam().makeFile(dir);
    const auto reader = BmpReader::Open(path, SystemFileOpener());
    // Stops the test here, since error() has meaning only after a failed Open.
    ASSERT_FALSE(reader);
    EXPECT_EQ(reader.error().error, GetParam().error);
    EXPECT_EQ(reader.error().osError, GetParam().osError);
    // A missing message is compared as a pointer, a present one by its text, because equal strings
    // may lie at different addresses.
    if (GetParam().message == nullptr) {
        EXPECT_EQ(DecodeErrorMessage(reader.error().error), nullptr);
    } else {
        EXPECT_STREQ(DecodeErrorMessage(reader.error().error), GetParam().message);
    }
}

// The names become parts of test names, so they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Table, ReaderRefusal, ::testing::ValuesIn(RefusalCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BmpReaderTest, HeadersThatArriveShortAreTheirOwnRefusals)
{
    const std::vector<uint8_t> valid = BmpBytes(3, 2, GradientPixels(3, 2));
    // 10 bytes end inside the 14-byte file header; 30 leave 16 of the 40-byte info header. The
    // claimed 100 gets past the size checks that give FileHeader1 and InfoHeader1.
    const struct {
        int64_t arrives;
        DecodeError error;
        const char* message;
    } cases[] = {{10, DecodeError::FileHeader2, "BMP File Header異常 2"},
                 {30, DecodeError::InfoHeader2, "BMP Inf. Header異常 2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The file claims 100 bytes, then delivers fewer.
        MemoryFileOpener shrunk(std::vector<uint8_t>(valid.begin(), valid.begin() + c.arrives), 100);
        const auto reader = BmpReader::Open("shrunk.bmp", shrunk);
        ASSERT_FALSE(reader);
        EXPECT_EQ(reader.error().error, c.error);
        EXPECT_STREQ(DecodeErrorMessage(c.error), c.message);
    }
}

TEST(BmpReaderTest, AFailedReadKeepsTheSystemsErrno)
{
    TempFile file(BmpBytes(3, 2, GradientPixels(3, 2)));
    {
        // The indexes follow the order of reads: the one numbered 1 must fail inside Open, the one
        // numbered 2 only in readRows below. A change in how many reads Open makes would shift
        // both.
        FaultyFileOpener failing([](const std::string& kind, int index) { return kind == "read" && index == 1; });
        const auto reader = BmpReader::Open(file.path(), failing);
        ASSERT_FALSE(reader);
        EXPECT_EQ(reader.error().error, DecodeError::ReadError);
        EXPECT_EQ(reader.error().osError, EIO);
        EXPECT_EQ(DecodeErrorMessage(DecodeError::ReadError), nullptr);
    }
    // This text contains the path, so it has its own function, while DecodeErrorMessage gives null
    // for the same error.
    EXPECT_EQ(FileReadErrorText("/a/b.bmp"), "An error occurred while reading /a/b.bmp.");
    {
        // Rows read for streaming fail the same way.
        FaultyFileOpener failing([](const std::string& kind, int index) { return kind == "read" && index == 2; });
        auto source = BmpRowSource::Open(file.path(), failing);
        ASSERT_TRUE(source);
        std::vector<uint8_t> block(static_cast<std::size_t>(source->blockBytes(2)));
        const auto rows = source->readRows(0, 2, block.data());
        ASSERT_FALSE(rows);
        EXPECT_EQ(rows.error().error, DecodeError::ReadError);
        EXPECT_EQ(rows.error().osError, EIO);
    }
}

TEST(BmpReaderTest, StreamingRefusesWhatItCannotRead)
{
    // 800000000 pixels of 3 bytes make a row of 2400000000 bytes, above 2^31 = 2147483648. The
    // offset 0xFFFFFF00 read as a signed 32-bit number is -256, which lies before the start of the
    // file.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        DecodeError error;
        const char* message;
    } cases[] = {
        {"row over 2^31 bytes", BmpBytes(2, 2, GradientPixels(2, 2), BmpOptions().withWidthField(800000000).withHeightField(1)),
         DecodeError::NoMemory, "空きメモリ不足"},
        {"negative width", BmpBytes(2, 2, GradientPixels(2, 2), BmpOptions().withWidthField(-1)), DecodeError::NoMemory,
         "空きメモリ不足"},
        {"rows before the start of the file", BmpBytes(2, 2, GradientPixels(2, 2), BmpOptions().withOffBits(0xFFFFFF00u)),
         DecodeError::ReadError, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file(c.bytes);
        const auto source = BmpRowSource::Open(file.path(), SystemFileOpener());
        ASSERT_FALSE(source);
        EXPECT_EQ(source.error().error, c.error);
        // Null only skips the text check here; the test above already asserts that ReadError has
        // no message.
        if (c.message != nullptr) {
            EXPECT_STREQ(DecodeErrorMessage(c.error), c.message);
        }
    }
    // Rows of no bytes are never read, so their offset does not matter.
    TempFile noColumns(BmpBytes(0, 3, {}, BmpOptions().withOffBits(0xFFFFFF00u)));
    // The same offset was refused in the table, but 0 columns make each of the 3 rows empty, so
    // Open succeeds.
    EXPECT_TRUE(BmpRowSource::Open(noColumns.path(), SystemFileOpener()));
}

} // namespace
