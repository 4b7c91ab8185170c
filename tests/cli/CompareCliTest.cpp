// ortlan-compare run as a real process: what it prints, what it writes and
// how it exits.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "CliFixture.h"
#include "JsonValue.h"

namespace {

// In a written map, white is a matched pixel and black an unmatched one; grey covers the unmatched
// pixels of a masked picture. Black and white also serve as plain picture colours in the shift
// pair.
constexpr Bgr kWhite{255, 255, 255};
constexpr Bgr kBlack{0, 0, 0};
constexpr Bgr kGrey{128, 128, 128};

// Binary mode keeps every byte as it is on disk. A file that cannot be opened gives an empty
// string, so a caller expecting content fails in its own comparison.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Works on its own copy, so the caller's picture stays as it was and can serve as the other side.
// The index is y * width + x, and at() throws if it lies outside the picture.
std::vector<Bgr> WithPixel(std::vector<Bgr> pixels, std::size_t index, Bgr value)
{
    pixels.at(index) = value;
    return pixels;
}

using CompareCliTest = CliFixture;

TEST_F(CompareCliTest, PrintsTheSevenLineReport)
{
    const auto first = GradientPixels(4, 3);
    const std::string a = bmp("a.bmp", 4, 3, first);
    // In a picture 4 wide, index 6 is the pixel at x 2, y 1.
    const std::string b = bmp("b.bmp", 4, 3, WithPixel(first, 6, {9, 9, 9}));

    const ProcessResult r = RunCompare({a, b});
    EXPECT_EQ(r.status, 1);
    // The whole report is compared, including the full-width spaces that line up the labels. 11 of
    // 12 is 91.666... percent, and the expected 91.66 shows that the rate is cut after two
    // decimals; rounding would give 91.67.
    EXPECT_EQ(r.out, "<<比較結果>>\n"
                     "横ピクセル数　　 = 4\n"
                     "縦ピクセル数　　 = 3\n"
                     "総ピクセル数　　 = 12\n"
                     "一致ピクセル数　 = 11\n"
                     "不一致ピクセル数 = 1\n"
                     "一致率 =  91.66％\n");
    EXPECT_EQ(r.err, "");
}

// The exit status for each method, with thresholds given on the command line
// (so they must reach the engine despite the document's reset of them).
struct StatusCase {
    // More than a label: a name containing "Shift" selects the shift pair in the test body, and
    // other names get the near pair.
    const char* name;
    std::vector<std::string> options;
    // 0 when every pixel matched under the given options, 1 when at least one did not.
    int status;
    friend void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }
};

class ExitStatus : public CliFixture, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ExitStatus, SaysWhetherEveryPixelMatched)
{
    // Pair "near": one pixel whose blue channel differs by 5.
    // Pair "shift": a black pixel moved one place to the right.
    const std::string near1 = bmp("near1.bmp", 1, 1, {{100, 100, 100}});
    const std::string near2 = bmp("near2.bmp", 1, 1, {{105, 100, 100}});
    // Black and white are 255 apart, far over the default threshold, so only a search of nearby
    // pixels can match this pair.
    const std::string shift1 = bmp("shift1.bmp", 3, 1, {kBlack, kWhite, kWhite});
    const std::string shift2 = bmp("shift2.bmp", 3, 1, {kWhite, kBlack, kWhite});

    std::vector<std::string> args = GetParam().options;
    // A new row written for the shift pair but named without "Shift" would silently run on the
    // near pair.
    const bool shiftPair = std::string(GetParam().name).find("Shift") != std::string::npos;
    args.push_back(shiftPair ? shift1 : near1);
    args.push_back(shiftPair ? shift2 : near2);
    const ProcessResult r = RunCompare(args);
    EXPECT_EQ(r.status, GetParam().status) << r.err;
    EXPECT_EQ(r.err, "");
}

// The near rows fix the threshold as inclusive: a difference of 5 passes at 5 and fails at 4.
// Those pictures have a single pixel, so the neighbourhood method finds no other candidate and
// fails at 4 as well. In the shift rows, range 0 leaves only the pixel's own place and gives 1.
// Range 8 reaches far past the edges of a picture 3 wide and must still work.
INSTANTIATE_TEST_SUITE_P(
    Table, ExitStatus,
    ::testing::Values(StatusCase{"NearExact", {}, 1},
                      StatusCase{"NearExactNamed", {"--method", "exact"}, 1},
                      StatusCase{"NearTolerantDefault", {"--method", "tolerant"}, 0},
                      StatusCase{"NearTolerantAtTheDifference", {"--method", "tolerant", "--luminance", "5"}, 0},
                      StatusCase{"NearTolerantBelowIt", {"--method", "tolerant", "--luminance", "4"}, 1},
                      StatusCase{"NearNeighbourhoodBelowIt", {"--method", "neighbourhood", "--luminance", "4"}, 1},
                      StatusCase{"ShiftTolerant", {"--method", "tolerant"}, 1},
                      StatusCase{"ShiftNeighbourhood", {"--method", "neighbourhood"}, 0},
                      StatusCase{"ShiftNeighbourhoodRange8", {"--method", "neighbourhood", "--range", "8"}, 0},
                      StatusCase{"ShiftNeighbourhoodRange0", {"--method", "neighbourhood", "--range", "0"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// One path is given for both sides, so the program must be able to open the same file twice in a
// run.
TEST_F(CompareCliTest, IdenticalImagesExitWithZero)
{
    const std::string a = bmp("a.bmp", 3, 2, GradientPixels(3, 2));
    const ProcessResult r = RunCompare({a, a});
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(CompareCliTest, JsonHoldsTheWholeComparison)
{
    // The pictures agree where they overlap (3 x 4) except at (1, 1). Paths
    // with characters JSON must escape, and with non-ASCII ones.
    const std::string a = bmp("first \"one\" \\ 画像.bmp", 5, 4, GradientPixels(5, 4));
    // Index 4 in a picture 3 wide is the pixel at (1, 1). The tab in the name is a control
    // character, which JSON does not allow unescaped in a string.
    const std::string b = bmp("second\tone.bmp", 3, 6, WithPixel(GradientPixels(3, 6), 4, {200, 200, 200}));

    // Luminance 0 accepts equal colours only, so the changed pixel stays unmatched although range
    // 2 lets it look at its neighbours. Schema 1 is asked for by name.
    const ProcessResult r = RunCompare(
        {"--json", "--json-schema", "1", "--method", "neighbourhood", "--luminance", "0", "--range", "2", a, b});
    EXPECT_EQ(r.status, 1) << r.err;
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), '\n');
    const std::optional<JsonValue> json = ParseJson(r.out);
    // Must be an ASSERT: the lines below read through the optional, which is undefined when
    // parsing failed.
    ASSERT_TRUE(json) << r.out;
    const JsonValue& j = *json;
    EXPECT_EQ(j["schemaVersion"].text, "1");
    EXPECT_EQ(j["first"]["path"].text, a);
    EXPECT_EQ(j["first"]["width"].number, 5);
    EXPECT_EQ(j["first"]["height"].number, 4);
    EXPECT_EQ(j["second"]["path"].text, b);
    EXPECT_EQ(j["second"]["width"].number, 3);
    EXPECT_EQ(j["second"]["height"].number, 6);
    // The compared area takes the smaller width and the smaller height: 3 of 5 and 3, 4 of 4 and
    // 6, so 12 pixels in total.
    EXPECT_EQ(j["map"]["width"].number, 3);
    EXPECT_EQ(j["map"]["height"].number, 4);
    EXPECT_EQ(j["total"].number, 12);
    EXPECT_EQ(j["matched"].number, 11);
    EXPECT_EQ(j["unmatched"].number, 1);
    // Comparing the text and not the number also fixes the spelling with two decimals.
    EXPECT_EQ(j["matchRate"].text, "91.66");
    EXPECT_EQ(j["method"].text, "neighbourhood");
    EXPECT_EQ(j["luminanceThreshold"].text, "0");
    EXPECT_EQ(j["rangeThreshold"].text, "2");
}

// The keys themselves stay in the output: a threshold that the method does not use is written as
// null.
TEST_F(CompareCliTest, JsonLeavesOutThresholdsTheMethodDoesNotUse)
{
    const std::string a = bmp("a.bmp", 2, 2, GradientPixels(2, 2));
    struct {
        const char* method;
        JsonValue::Kind luminance, range;
    } cases[] = {{"exact", JsonValue::Kind::Null, JsonValue::Kind::Null},
                 {"tolerant", JsonValue::Kind::Number, JsonValue::Kind::Null},
                 {"neighbourhood", JsonValue::Kind::Number, JsonValue::Kind::Number}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        const ProcessResult r = RunCompare({"--json", "--method", c.method, a, a});
        EXPECT_EQ(r.status, 0);
        const std::optional<JsonValue> json = ParseJson(r.out);
        ASSERT_TRUE(json) << r.out;
        EXPECT_EQ((*json)["method"].text, c.method);
        EXPECT_EQ((*json)["matchRate"].text, "100.00");
        // Checks that both keys are present, so that a null found below is one that was written
        // and not a missing key.
        ASSERT_TRUE(json->has("luminanceThreshold") && json->has("rangeThreshold"));
        EXPECT_EQ((*json)["luminanceThreshold"].kind, c.luminance);
        EXPECT_EQ((*json)["rangeThreshold"].kind, c.range);
    }
}

TEST_F(CompareCliTest, WritesTheMapAndTheMaskedImage)
{
    // First 3 x 2, second 4 x 2: a 3 x 2 map; (1, 0) and (2, 1) differ.
    const std::vector<Bgr> first = GradientPixels(3, 2);
    std::vector<Bgr> second = GradientPixels(4, 2);
    // Index 1 is the pixel at (1, 0).
    second[1] = {77, 77, 77};
    // Rows of the second picture are 4 wide, so 4 + 2 is x 2 in row 1. In the map, 3 wide, the
    // same place is index 5, the last one.
    second[4 + 2] = {1, 1, 200};
    const std::string a = bmp("a.bmp", 3, 2, first);
    const std::string b = bmp("b.bmp", 4, 2, second);

    const ProcessResult r = RunCompare({a, b, "--map", path("map.bmp"), "--masked", path("masked.bmp")});
    EXPECT_EQ(r.status, 1) << r.err;
    // 6 compared pixels less the 2 changed ones.
    EXPECT_NE(r.out.find("一致ピクセル数　 = 4\n"), std::string::npos) << r.out;

    const Picture map = LoadBack(path("map.bmp"));
    EXPECT_EQ(map.width, 3);
    EXPECT_EQ(map.height, 2);
    EXPECT_EQ(map.pixels, (std::vector<Bgr>{kWhite, kBlack, kWhite, kWhite, kWhite, kBlack}));
    const Picture masked = LoadBack(path("masked.bmp"));
    EXPECT_EQ(masked.width, 3);
    EXPECT_EQ(masked.height, 2);
    // Matched places keep the colours of the first picture, and only the two differing ones turn
    // grey.
    EXPECT_EQ(masked.pixels, (std::vector<Bgr>{first[0], kGrey, first[2], first[3], first[4], kGrey}));

    // Bottom-up (positive height) 24-bit files, rows padded to 4 bytes.
    const std::string bytes = ReadFile(path("map.bmp"));
    // A row of 3 pixels is 9 bytes, padded to 12; two rows and 54 bytes of headers make 78. The
    // ASSERT also guards the fixed offsets read below.
    ASSERT_EQ(bytes.size(), 54u + 2 * 12);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    // The height is stored in bytes 22 to 25, lowest byte first. A 2 followed by three zeros is
    // plus 2, whereas a top-down file would hold a negative number.
    EXPECT_EQ(static_cast<uint8_t>(bytes[22]), 2);
    EXPECT_EQ(bytes.substr(23, 3), std::string(3, '\0'));
    EXPECT_EQ(static_cast<uint8_t>(bytes[28]), 24);
    // The full listing also shows that writing the two pictures left no temporary file in the
    // folder.
    EXPECT_EQ(folderContents(), (std::vector<std::string>{"a.bmp", "b.bmp", "map.bmp", "masked.bmp"}));
}

// Files the reader refuses: its own message, naming the file, and status 2.
struct RefusedCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class RefusedFile : public CliFixture, public ::testing::WithParamInterface<RefusedCase> {};

// The bad file is tried on both sides, since the message has to name the file at fault and not
// simply the first one.
TEST_P(RefusedFile, PrintsTheReadersMessage)
{
    const std::string good = bmp("good.bmp", 2, 2, GradientPixels(2, 2));
    const std::string bad = dir.write("bad.bmp", GetParam().bytes);
    for (bool badFirst : {true, false}) {
        SCOPED_TRACE(badFirst ? "first" : "second");
        const ProcessResult r = RunCompare(badFirst ? std::vector<std::string>{bad, good} : std::vector<std::string>{good, bad});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "ortlan-compare: " + bad + ": " + GetParam().message + "\n");
        EXPECT_EQ(r.out, "");
    }
}

// Taking a std::string leaves out the literal's closing zero, so the number of bytes equals the
// number of characters written.
std::vector<uint8_t> Bytes(std::string text)
{
    return {text.begin(), text.end()};
}

// The lengths decide which check is reached. Short has 12 bytes, less than the 14 of a BMP file
// header. NoInfoHeader has 20, enough for that header but not for the 40-byte one after it. NotBm
// is long enough but does not start with "BM", and its plain letters are not a PNG signature
// either. EightBit has its headers and fails on the bit count alone.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedFile,
    ::testing::Values(
        RefusedCase{"Short", Bytes("BM0123456789"), "BMP File Header異常 1"},
        RefusedCase{"NotBm", Bytes("PNG-but-not-really-a-bmp"), "neither a PNG nor a BMP file: BMP File Header異常 3"},
        RefusedCase{"NoInfoHeader", Bytes("BM012345678901234567"), "BMP Inf. Header異常 1"},
        RefusedCase{"EightBit", BmpBytes(2, 2, GradientPixels(2, 2), BmpOptions().withBitCount(8)),
                    "BMP Inf. Header biBitCount 異常"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompareCliTest, FilesThatCannotBeOpenedAreNamed)
{
    const std::string good = bmp("good.bmp", 2, 2, GradientPixels(2, 2));
    // A folder exists, so it needs a reason of its own, different from that of a missing file.
    std::filesystem::create_directory(path("folder.bmp"));
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {{path("missing.bmp"), "No such file or directory"}, {path("folder.bmp"), "is a folder, not a file"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const ProcessResult r = RunCompare({good, c.path});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "ortlan-compare: " + c.path + ": " + c.reason + "\n");
        EXPECT_EQ(r.out, "");
    }
}

// Such files load, but a match rate over zero pixels would have no meaning, so the program must
// stop with status 2 and not report a match. Each case puts the empty picture on a different side,
// with a different dimension at zero.
TEST_F(CompareCliTest, ImageWithoutRowsOrColumnsCannotBeCompared)
{
    const std::string good = bmp("good.bmp", 2, 2, GradientPixels(2, 2));
    const std::string noRows = bmp("norows.bmp", 2, 0, {});
    const std::string noColumns = bmp("nocolumns.bmp", 0, 3, {});
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{noRows, good}, "cannot compare: " + noRows + " has no rows or columns (width 2, height 0)"},
        {{good, noColumns}, "cannot compare: " + noColumns + " has no rows or columns (width 0, height 3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const ProcessResult r = RunCompare(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "ortlan-compare: " + c.message + "\n");
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(CompareCliTest, OutputThatCannotBeWrittenLeavesNoFileBehind)
{
    const std::string a = bmp("a.bmp", 10, 10, GradientPixels(10, 10));
    std::filesystem::create_directory(path("taken.bmp"));
    dir.write("old.bmp", Bytes("old"));
    // Taken after the setup, so each later comparison shows up a leftover temporary file as well
    // as a lost original.
    const std::vector<std::string> before = folderContents();

    // A folder where the picture should go: the rename into place fails.
    ProcessResult r = RunCompare({"-s", "--map", path("taken.bmp"), a, a});
    EXPECT_EQ(r.status, 2);
    // Only the start is compared, because the system's own reason follows the colon.
    EXPECT_EQ(r.err.rfind("ortlan-compare: cannot replace " + path("taken.bmp") + ": ", 0), 0u) << r.err;
    EXPECT_EQ(folderContents(), before);

    // A write that fails half-way (a file size limit): the old file stays whole.
    ProcessOptions limited;
    // Each row is 30 bytes padded to 32, which makes 374 in all, so the limit of 200 is hit in the
    // middle of the pixels.
    limited.fileSizeLimit = 200; // the picture needs 54 + 10 * 32 bytes
    r = RunCompare({"-s", "--masked", path("old.bmp"), a, a}, limited);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "ortlan-compare: cannot write " + path("old.bmp") + ": File too large\n");
    EXPECT_EQ(folderContents(), before);
    // The listing compares names only; reading the content proves that the old file was not cut
    // short or overwritten.
    EXPECT_EQ(ReadFile(path("old.bmp")), "old");

    // A folder that does not exist.
    r = RunCompare({"--map", path("nowhere/map.bmp"), a, a});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(path("nowhere/map.bmp")), std::string::npos) << r.err;
    EXPECT_EQ(folderContents(), before);
}

// Files of a few bytes claiming pictures of trillions of pixels: the rows
// they do not hold are equal, and are counted without being visited. A BMP
// picture of such a size cannot be written, and is refused before anything
// is compared.
TEST_F(CompareCliTest, RowsTheFilesDoNotHoldAreEqual)
{
    // Builds a real 4 x 1 file, then overwrites the size fields and cuts the file after the given
    // number of pixels. 0 leaves the 54 header bytes, 4 keeps all 66.
    const auto claim = [&](const std::string& name, int32_t width, int32_t height, int pixels) {
        const std::vector<Bgr> row(4, Bgr{1, 2, 3});
        return bmp(name, 4, 1, row,
                   BmpOptions().withWidthField(width).withHeightField(height).withCutAt(54 + 3 * pixels));
    };
    // The largest the reader accepts, 715827882 x 2147483647, headers only.
    const std::string widest = claim("widest.bmp", 715827882, 2147483647, 0);
    const std::string widestTopDown = claim("widest2.bmp", 715827882, -2147483647, 0);
    // 3000000 x 2000000, one with 4 pixels at the start of its bottom row.
    const std::string big = claim("big.bmp", 3000000, 2000000, 4);
    // The negative height claims a top-down file, so the pair also mixes the two row orders.
    const std::string bigTopDown = claim("big2.bmp", 3000000, -2000000, 0);
    const std::vector<std::string> before = folderContents();

    ProcessResult r = RunCompare({"--json", widest, widestTopDown});
    EXPECT_EQ(r.status, 0) << r.err;
    // The product of the two sides needs 64-bit counters. Neither file holds a row, so all of it
    // must count as matched.
    EXPECT_NE(r.out.find("\"total\":1537228670661645654,\"matched\":1537228670661645654,\"unmatched\":0,"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\"firstUnmatched\":null,\"regions\":{\"count\":0,"), std::string::npos) << r.out;

    r = RunCompare({"--json", "--regions", "1", big, bigTopDown});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("\"total\":6000000000000,\"matched\":5999999999996,\"unmatched\":4,"), std::string::npos)
        << r.out;
    // The first row stored in a bottom-up file is the lowest of the picture, so the 4 pixels
    // appear at y 1999999, counted from the top. They touch, and so form a single region 4 wide
    // and 1 high.
    EXPECT_NE(r.out.find("\"firstUnmatched\":{\"x\":0,\"y\":1999999},\"regions\":{\"count\":1,\"largest\":[{"
                         "\"x\":0,\"y\":1999999,\"width\":4,\"height\":1,\"pixels\":4}]}"),
              std::string::npos)
        << r.out;

    // Even the smaller pair would need 9000000 bytes for each of 2000000 rows, far more than the
    // 32-bit size field of a BMP file can state.
    for (const auto& [first, second] : {std::pair{widest, widestTopDown}, std::pair{big, bigTopDown}}) {
        r = RunCompare({"--map", path("map.bmp"), first, second});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "ortlan-compare: cannot write " + path("map.bmp") + ": the picture is too large for a BMP file\n");
        EXPECT_EQ(r.out, ""); // nothing was compared
        EXPECT_EQ(folderContents(), before);
    }
}

TEST_F(CompareCliTest, StandardOutputThatCannotBeWrittenIsTrouble)
{
    const std::string a = bmp("a.bmp", 2, 2, GradientPixels(2, 2));
    ProcessOptions full;
    // On Linux this device opens normally but fails each write as if the disk were full. The
    // pictures are identical, so status 2 shows that a lost report outweighs the 0 the comparison
    // would have given.
    full.stdoutPath = "/dev/full";
    const ProcessResult r = RunCompare({a, a}, full);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "ortlan-compare: cannot write to standard output\n");
}

} // namespace
