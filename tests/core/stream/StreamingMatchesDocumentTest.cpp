// The streamed comparison against the document's, file pair by file pair:
// the same failure, or the same counts, report and pictures, for every
// method, with one worker and several, and with blocks of one row and of
// many (block edges are where a streamed neighbourhood could go wrong).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BmpBuilder.h"
#include "ComparisonPaths.h"
#include "io/BmpRowSource.h"

namespace {

// One pair of input files and the outcome expected of both comparison paths. The byte vectors are
// whole file images, so a case can describe a damaged file as easily as a sound one.
struct PairCase {
    // Also becomes the suffix of the test's name, so it must be unique and hold nothing but
    // letters, digits and underscores.
    const char* name;
    std::vector<uint8_t> first;
    std::vector<uint8_t> second;
    const char* failure; // what both paths must report; empty when they compare
    // GoogleTest finds this by argument-dependent lookup. Without it a failing case would be
    // printed as the raw bytes of the struct.
    friend void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<PairCase> Cases()
{
    const auto gradient = [](int w, int h, BmpOptions o = {}) { return BmpBytes(w, h, GradientPixels(w, h), o); };
    const auto changed = [](int w, int h, BmpOptions o = {}) { return BmpBytes(w, h, ChangedPixels(w, h, 7), o); };
    // The intact file stands beside a faulty one in the refusal cases. Its first 40 bytes serve as
    // NoInfoHeader: 14 of file header and 26 of the 40 of info header.
    const std::vector<uint8_t> full = gradient(23, 17);
    // 14 bytes of file header and 40 of info header. The 72 in the cuts below is one stored row of
    // 23 pixels: 69 bytes padded to a multiple of four. CutInsideARow therefore keeps 54 + 360 +
    // 31 = 445 bytes, five whole rows and part of a sixth.
    const std::size_t pixelStart = 54;
    // Files cut short or claiming too many rows are expected to compare, with an empty failure. In
    // RowsBetweenTheTwoCuts the bottom-up file holds picture rows 16 to 13 and a piece of 12, the
    // top-down one rows 0 to 4, so rows 5 to 11 come from neither.
    return {
        {"SameSize", gradient(23, 17), changed(23, 17), ""},
        {"Identical", gradient(9, 5), gradient(9, 5), ""},
        {"FirstWiderAndTaller", changed(31, 20), gradient(23, 17), ""},
        {"SecondWiderAndTaller", gradient(23, 17), changed(31, 20), ""},
        {"WiderButShorter", changed(40, 6), gradient(12, 15), ""},
        {"OppositeRowDirections", changed(23, 17, BmpOptions().withTopDown()), gradient(23, 17), ""},
        {"BothTopDown", gradient(23, 17, BmpOptions().withTopDown()), changed(23, 17, BmpOptions().withTopDown()), ""},
        {"LongInfoHeader", changed(23, 17, BmpOptions().withInfoHeaderSize(124)), gradient(23, 17), ""},
        {"PixelsFarPastTheHeaders", gradient(23, 17, BmpOptions().withOffBits(4096)), changed(23, 17), ""},
        {"CutInsideARow", changed(23, 17, BmpOptions().withCutAt(pixelStart + 72 * 5 + 31)), gradient(23, 17), ""},
        {"CutBeforeThePixels", gradient(23, 17), changed(23, 17, BmpOptions().withCutAt(60)), ""},
        {"TopDownCutShort", changed(23, 17, BmpOptions().withTopDown().withCutAt(pixelStart + 72 * 9)),
         gradient(23, 17), ""},
        {"ClaimsRowsPastTheEnd", gradient(23, 17, BmpOptions().withHeightField(40)), changed(23, 30), ""},
        // Rows that neither file supplies are decided without being read.
        {"BothClaimRowsPastTheEnd", gradient(23, 17, BmpOptions().withHeightField(40)),
         changed(23, 12, BmpOptions().withHeightField(35)), ""},
        {"RowsBetweenTheTwoCuts", changed(23, 17, BmpOptions().withCutAt(pixelStart + 72 * 4 + 10)),
         gradient(23, 17, BmpOptions().withTopDown().withCutAt(pixelStart + 72 * 5)), ""},
        {"BothHoldOnlyTheirHeaders", changed(23, 17, BmpOptions().withCutAt(pixelStart)),
         gradient(23, 17, BmpOptions().withTopDown().withCutAt(pixelStart)), ""},
        {"BothTopDownCutShort", changed(23, 17, BmpOptions().withTopDown().withCutAt(pixelStart + 72 * 3)),
         gradient(23, 17, BmpOptions().withTopDown().withCutAt(pixelStart + 72 * 9 + 1)), ""},
        {"OneColumn", changed(1, 9), gradient(1, 9), ""},
        {"OneRow", changed(13, 1), gradient(13, 1), ""},
        {"NoRowsInFirst", gradient(5, 0), gradient(5, 5), "cannot compare: image 1 has no rows or columns"},
        {"NoColumnsInSecond", gradient(5, 5), gradient(0, 5), "cannot compare: image 2 has no rows or columns"},
        {"NotABmp", std::vector<uint8_t>(30, 'x'), full, "BMP File Header異常 3"},
        {"ShortSecond", full, std::vector<uint8_t>{'B', 'M', 0, 0}, "BMP File Header異常 1"},
        {"NoInfoHeader", full, std::vector<uint8_t>(full.begin(), full.begin() + 40), "BMP Inf. Header異常 1"},
        {"EightBitFirst", gradient(4, 4, BmpOptions().withBitCount(8)), full, "BMP Inf. Header biBitCount 異常"},
        {"NegativeWidth", gradient(2, 2, BmpOptions().withWidthField(-3)), full, "空きメモリ不足"},
        {"DataOffsetBeforeTheFile", full, gradient(4, 4, BmpOptions().withOffBits(0x80000000u)), "read error"},
    };
}

class StreamingMatchesDocument : public ::testing::TestWithParam<PairCase> {};

TEST_P(StreamingMatchesDocument, SameOutcomeForEveryMethodAndTuning)
{
    const PairCase& c = GetParam();
    TempDir dir;
    const std::string first = dir.write("first.bmp", c.first);
    const std::string second = dir.write("second.bmp", c.second);
    // The values go past what a user can enter: 300 is above both limits of the settings dialog,
    // 255 and 8. Zeros cover the lower end.
    const CompareSettings settings[] = {
        {CompareMethod::Exact, 0, 0},
        {CompareMethod::Tolerant, 0, 0},
        {CompareMethod::Tolerant, 6, 0},
        {CompareMethod::Tolerant, 300, 0},
        {CompareMethod::Neighbourhood, 6, 1},
        {CompareMethod::Neighbourhood, 0, 5},
        {CompareMethod::Neighbourhood, 10, 0},
    };
    for (const CompareSettings& s : settings) {
        // The test's name gives just the file pair, so the trace has to say which settings a
        // failure belongs to.
        SCOPED_TRACE("method " + std::to_string(static_cast<int>(s.method)) + " luminance " +
                     std::to_string(s.luminance) + " range " + std::to_string(s.range));
        // Computed once per settings and checked against the case first; the streamed outcomes are
        // then held to it. A refusal must come out the same under each method.
        const PathOutcome document = CompareThroughDocument(first, second, s);
        // "read error" is a marker, not the message: the real text depends on the path of the
        // second file, which is known only once the temporary folder exists.
        if (std::string(c.failure) == "read error")
            EXPECT_EQ(document.failure, FileReadErrorText(second));
        else
            EXPECT_EQ(document.failure, c.failure);
        // Keeps two empty outcomes from passing as equal. The map has three bytes a pixel and no
        // row padding, so 23 x 17 pixels would take 1173 bytes.
        if (document.failure.empty()) {
            EXPECT_GT(document.mapWidth, 0);
            EXPECT_EQ(document.mapPicture.size(), static_cast<std::size_t>(document.mapWidth) * document.mapHeight * 3);
        }
        for (const PassOptions& tuning : PassTunings()) {
            const PathOutcome streamed = CompareByStreaming(first, second, s, tuning);
            // Whole outcomes are compared, so a refusal must match as well as a result. The tuning
            // is printed because a fault at a block edge may show with one block size and not
            // another.
            EXPECT_EQ(streamed, document) << "streamed " << Describe(streamed) << ", document " << Describe(document)
                                          << " (workers " << tuning.workers << ", block " << tuning.blockBytes << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, StreamingMatchesDocument, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The one difference: the window holds a picture in one buffer of fewer than
// 2^31 bytes and refuses a larger one for memory; read row by row, a picture
// of any size whose rows fit is compared.
TEST(StreamingBeyondTheWindowsLimit, PicturesOverTwoGigabytesAreRead)
{
    TempDir dir;
    // 30000 x 30000 pixels claimed, 2.7 GB of buffer; the file holds two rows.
    const std::string big = dir.write(
        "big.bmp", BmpBytes(30000, 2, ChangedPixels(30000, 2, 3), BmpOptions().withTopDown().withHeightField(-30000)));
    // Given no settings of its own below, this picture is there to be compared with the big one by
    // both paths.
    const std::string small = dir.write("small.bmp", BmpBytes(5, 4, ChangedPixels(5, 4, 4)));
    // A row takes 90000 bytes, so 30000 rows need 2,700,000,000, above the 2,147,483,647 that a
    // signed 32-bit size can hold.
    EXPECT_EQ(CompareThroughDocument(big, small, {}).failure, "空きメモリ不足");

    auto source = BmpRowSource::Open(big, SystemFileOpener());
    ASSERT_TRUE(source);
    EXPECT_EQ(source->width(), 30000);
    // The header stores -30000 to mark the rows as top-down; the source reports the height without
    // the sign.
    EXPECT_EQ(source->height(), 30000);
    // Room for two rows, reused by both reads below.
    std::vector<uint8_t> block(static_cast<std::size_t>(source->blockBytes(2)));
    const auto top = source->readRows(0, 2, block.data());
    ASSERT_TRUE(top);
    const std::vector<Bgr> pixels = ChangedPixels(30000, 2, 3);
    // Bytes run blue, green, red, so offset 3 * 29999 + 2 is the red of the last pixel in the
    // second row, the last one the file holds.
    EXPECT_EQ(top->row(1)[3 * 29999 + 2], pixels.back().r);
    // Rows 29998 and 29999 are the last two claimed. The block still holds the first two rows at
    // this point, so finding zeros shows that the read overwrites it and does not just leave it
    // alone.
    ASSERT_TRUE(source->readRows(29998, 2, block.data())); // past the end of the file: zeros
    EXPECT_EQ(std::count(block.begin(), block.end(), 0), static_cast<long>(block.size()));

    // The big picture is now the second one. The map comes out at the small picture's 5 x 4.
    const PathOutcome streamed = CompareByStreaming(small, big, {});
    EXPECT_EQ(streamed.failure, "");
    EXPECT_EQ(streamed.mapWidth, 5);
    EXPECT_EQ(streamed.mapHeight, 4);
}

} // namespace
