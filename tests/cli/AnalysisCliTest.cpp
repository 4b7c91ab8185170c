// ortlan-compare's analysis, run as a real process: the fields of JSON schema
// 2, schema 1 kept as it was, the ignore mask, the map's three states and the
// pass limits.

#include <sys/stat.h>

#include <filesystem>

#include "CliFixture.h"
#include "JsonValue.h"

namespace {

// In a map white is a match and black a mismatch; in an ignore mask black leaves the pixel out and
// white keeps it in.
constexpr Bgr kWhite{255, 255, 255};
constexpr Bgr kBlack{0, 0, 0};
// What the masked picture shows in place of an unmatched pixel.
constexpr Bgr kGrey{128, 128, 128};
// A pixel that differs but lies within the tolerance, in the three-state map.
constexpr Bgr kOrange{0, 159, 230}; // blue, green, red
// An ignored pixel, in the plain map and in the three-state one.
constexpr Bgr kBlue{178, 114, 0};

// Returns a copy of the picture with `by` added to the red of each listed place; the argument is
// taken by value, so the caller's pixels stay as they were. The cast wraps beyond 255, so `by` is
// the real difference only where the red value leaves room for it. A place listed twice is changed
// twice.
std::vector<Bgr> Changed(std::vector<Bgr> pixels, int width, const std::vector<std::pair<int, int>>& places, int by)
{
    for (const auto& [x, y] : places) {
        Bgr& p = pixels.at(static_cast<std::size_t>(y) * width + x);
        p.r = static_cast<uint8_t>(p.r + by);
    }
    return pixels;
}

std::vector<int64_t> Numbers(const JsonValue& array)
{
    std::vector<int64_t> numbers;
    for (const JsonValue& item : array.items)
        numbers.push_back(static_cast<int64_t>(item.number));
    return numbers;
}

// Writes a region as "x,y WxH pixels", so "1,1 2x2 4" is a full 2 x 2 block at (1, 1). The pixel
// count is separate from the box because a region need not fill its box.
std::string RegionText(const JsonValue& r)
{
    return r["x"].text + "," + r["y"].text + " " + r["width"].text + "x" + r["height"].text + " " + r["pixels"].text;
}

// Keeps the order in which the program printed the regions, so comparing the result with a list
// also checks the sorting.
std::vector<std::string> Regions(const JsonValue& json)
{
    std::vector<std::string> regions;
    for (const JsonValue& r : json["regions"]["largest"].items)
        regions.push_back(RegionText(r));
    return regions;
}

using AnalysisCliTest = CliFixture;

TEST_F(AnalysisCliTest, SchemaOneIsPrintedAsBeforeAndSchemaTwoOnlyAddsToIt)
{
    // The second pixel differs by 3 in red, so one of two pixels matches and the rate is 50.00.
    const std::string a = bmp("a.bmp", 2, 1, {{1, 2, 3}, {4, 5, 6}});
    const std::string b = bmp("b.bmp", 2, 1, {{1, 2, 3}, {4, 5, 9}});
    const std::string schemaOne = "{\"schemaVersion\":1,\"first\":{\"path\":\"" + a +
                                  "\",\"width\":2,\"height\":1},\"second\":{\"path\":\"" + b +
                                  "\",\"width\":2,\"height\":1},\"map\":{\"width\":2,\"height\":1},\"total\":2,"
                                  "\"matched\":1,\"unmatched\":1,\"matchRate\":50.00,\"method\":\"exact\","
                                  "\"luminanceThreshold\":null,\"rangeThreshold\":null}\n";
    // The whole output is compared, byte for byte, including field order, the two decimals of the
    // rate and the final newline.
    const ProcessResult one = RunCompare({"--json", "--json-schema", "1", a, b});
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(one.out, schemaOne);

    // Without --json-schema the program prints schema 2.
    const ProcessResult two = RunCompare({"--json", a, b});
    EXPECT_EQ(two.status, 1);
    std::string prefix = schemaOne.substr(0, schemaOne.size() - 2); // without "}\n"
    // The first ":1," is the schema version, since that field opens the object; later fields with
    // the value 1 are left alone.
    prefix.replace(prefix.find(":1,"), 3, ":2,");
    // One character more than the prefix is taken and has to be a comma: schema 2 must repeat the
    // fields of schema 1 unchanged and then go on with further ones.
    EXPECT_EQ(two.out.substr(0, prefix.size() + 1), prefix + ",") << two.out;
    // The prefix says nothing about the rest of the output, so the whole text has to parse as
    // well.
    EXPECT_TRUE(ParseJson(two.out)) << two.out;
}

TEST_F(AnalysisCliTest, SchemaTwoSaysWhereAndHowMuch)
{
    // 6 x 4: a 2 x 2 block at (1, 1) differs by 7 in red, the pixel (5, 3) by 3.
    const std::vector<Bgr> first = GradientPixels(6, 4);
    const std::vector<Bgr> second = Changed(Changed(first, 6, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}, 7), 6, {{5, 3}}, 3);
    const std::string a = bmp("a.bmp", 6, 4, first);
    const std::string b = bmp("b.bmp", 6, 4, second);
    // Entry t is the number of pixels still unmatched at a threshold of t. Four pixels differ by 7
    // and one by 3, so entries 0 to 2 are 5, entries 3 to 6 are 4 and those from 7 on are 0. The
    // first zero, at 7, is the smallest passing luminance expected below.
    std::vector<int64_t> curve(256, 0);
    std::fill(curve.begin(), curve.begin() + 3, 5);
    std::fill(curve.begin() + 3, curve.begin() + 7, 4);

    // --regions shortens the printed list but not the count, which stays 2 even with a list of 0.
    // A luminance of 3 accepts the single pixel at (5, 3) and leaves one region; 7 accepts the
    // block too, so the status becomes 0 and there is no first unmatched pixel.
    const struct {
        std::vector<std::string> options;
        int status;
        std::vector<std::string> largest;
        int64_t regionCount;
        const char* firstUnmatched;
    } cases[] = {
        {{}, 1, {"1,1 2x2 4", "5,3 1x1 1"}, 2, "1,1"},
        {{"--regions", "1"}, 1, {"1,1 2x2 4"}, 2, "1,1"},
        {{"--regions=0"}, 1, {}, 2, "1,1"},
        // The curve does not depend on the threshold; the regions do.
        {{"--method", "tolerant", "--luminance", "3"}, 1, {"1,1 2x2 4"}, 1, "1,1"},
        {{"--method", "tolerant", "--luminance", "7"}, 0, {}, 0, nullptr},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--json", a, b};
        // The options follow the file names here, so the run also relies on the program accepting
        // them in that place.
        args.insert(args.end(), c.options.begin(), c.options.end());
        SCOPED_TRACE(testing::PrintToString(args));
        const ProcessResult r = RunCompare(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        const std::optional<JsonValue> json = ParseJson(r.out);
        // An ASSERT rather than an EXPECT, because the optional is dereferenced next; a failure
        // ends the test with the remaining cases not run.
        ASSERT_TRUE(json) << r.out;
        const JsonValue& j = *json;
        EXPECT_EQ(j["schemaVersion"].text, "2");
        EXPECT_EQ(j["ignored"].text, "0");
        EXPECT_EQ(Numbers(j["toleranceCurve"]), curve);
        EXPECT_EQ(j["smallestPassingLuminance"].text, "7");
        EXPECT_EQ(j["regions"]["count"].number, c.regionCount);
        EXPECT_EQ(Regions(j), c.largest);
        if (c.firstUnmatched == nullptr)
            EXPECT_EQ(j["firstUnmatched"].kind, JsonValue::Kind::Null);
        else
            EXPECT_EQ(j["firstUnmatched"]["x"].text + "," + j["firstUnmatched"]["y"].text, c.firstUnmatched);
        // The two fields have to be printed even though they are null: the exact and tolerant
        // methods used here do not look at neighbours, so there is nothing to split the matches
        // into.
        ASSERT_TRUE(j.has("matchedAtPlace") && j.has("matchedViaNeighbour"));
        EXPECT_EQ(j["matchedAtPlace"].kind, JsonValue::Kind::Null);
        EXPECT_EQ(j["matchedViaNeighbour"].kind, JsonValue::Kind::Null);
    }
}

TEST_F(AnalysisCliTest, NeighbourhoodTellsWhichMatchesNeededANeighbour)
{
    // A black pixel moved one place to the right: the two places it left and
    // took match only through a neighbour, the third pixel at its place.
    const std::string a = bmp("a.bmp", 3, 1, {kBlack, kWhite, kWhite});
    const std::string b = bmp("b.bmp", 3, 1, {kWhite, kBlack, kWhite});
    // Place 0 is black in the first picture and finds its black at place 1 of the second; place 1
    // is white and finds white beside it. Place 2 is white in both, which gives 1 match at its
    // place and 2 through a neighbour.
    const ProcessResult r = RunCompare({"--json", "--method", "neighbourhood", a, b});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::optional<JsonValue> json = ParseJson(r.out);
    ASSERT_TRUE(json) << r.out;
    EXPECT_EQ((*json)["matched"].text, "3");
    EXPECT_EQ((*json)["matchedAtPlace"].text, "1");
    EXPECT_EQ((*json)["matchedViaNeighbour"].text, "2");
    // The curve counts with the neighbourhood method as well: all pixels already match at
    // threshold 0, so its 256 entries are 0 and the smallest passing luminance is 0.
    EXPECT_EQ(Numbers((*json)["toleranceCurve"]), std::vector<int64_t>(256, 0));
    EXPECT_EQ((*json)["smallestPassingLuminance"].text, "0");
    EXPECT_EQ((*json)["regions"]["count"].text, "0");
    EXPECT_EQ((*json)["firstUnmatched"].kind, JsonValue::Kind::Null);
}

// The ignore mask over a 4 x 3 pair whose pixels (1, 0) and (3, 2) differ.
struct MaskCase {
    // Selects the branch in writeMask and also becomes the test's name suffix, so it has to be
    // unique and made of characters that GoogleTest accepts in a name.
    const char* name;
    // 0 when no unmatched pixel is left, 1 when some are, 2 for trouble; 2 also makes the test
    // check `message` instead of `report`.
    int status;
    std::string report;  // the last four lines, or empty for trouble
    std::string message; // for trouble, after "ortlan-compare: "; MASK stands for the mask's path
};

// Runs one comparison per table row. The picture pair is the same for each row, so the mask alone
// decides the outcome.
class IgnoreMask : public CliFixture, public ::testing::WithParamInterface<MaskCase> {
protected:
    // The mask for the case, written as mask.bmp (or put there some other way).
    std::string writeMask(const std::string& name)
    {
        // Starts from an all-white mask, which ignores nothing, and blackens the listed places.
        // The options serve to spoil the file for the cases that must be refused.
        const auto mask = [&](int w, int h, std::vector<std::pair<int, int>> black, BmpOptions options = {}) {
            std::vector<Bgr> pixels(static_cast<std::size_t>(w) * h, kWhite);
            for (const auto& [x, y] : black)
                pixels.at(static_cast<std::size_t>(y) * w + x) = kBlack;
            return bmp("mask.bmp", w, h, pixels, options);
        };
        if (name == "NoneBlack")
            return mask(4, 3, {});
        if (name == "BlackOverTheDifferences")
            return mask(4, 3, {{1, 0}, {3, 2}});
        if (name == "AllBlack")
            return bmp("mask.bmp", 4, 3, std::vector<Bgr>(12, kBlack));
        // Black at (1, 0) lies over a difference, while (5, 4) lies outside the 4 x 3 area and
        // must not be counted: one ignored pixel, not two.
        if (name == "LargerMask")
            return mask(6, 5, {{1, 0}, {5, 4}});
        // Each of the three pixels is one step away from black in a different channel. Two of them
        // lie over the differences at (1, 0) and (3, 2), so ignoring nearly black pixels would
        // lower the unmatched count from 2.
        if (name == "NearlyBlackIsNotIgnored")
            return bmp("mask.bmp", 4, 3,
                       {{0, 0, 1}, {1, 0, 0}, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite,
                        {0, 1, 0}});
        // Too small in width alone; the next case is too small in height alone, so each dimension
        // is checked by itself.
        if (name == "Narrower")
            return mask(3, 3, {});
        if (name == "Lower")
            return mask(4, 2, {});
        // A 24-bit row of 4 pixels takes 12 bytes, so three rows after the 54 header bytes end at
        // byte 90. Cutting at 80 leaves the headers whole and the pixel rows incomplete.
        if (name == "CutShort")
            return mask(4, 3, {}, BmpOptions().withCutAt(80));
        if (name == "EightBit")
            return mask(4, 3, {}, BmpOptions().withBitCount(8));
        if (name == "Folder") {
            std::filesystem::create_directory(path("mask.bmp"));
            return path("mask.bmp");
        }
        // Nothing ever writes to this pipe, so an ordinary blocking open for reading would wait
        // forever; the program has to refuse it without getting stuck there.
        if (name == "Fifo") {
            EXPECT_EQ(::mkfifo(path("mask.bmp").c_str(), 0600), 0);
            return path("mask.bmp");
        }
        // Returns a path at which nothing was created. A name that matches no branch above ends
        // here too, so a new table row needs its own branch.
        return path("mask.bmp"); // Missing
    }
};

TEST_P(IgnoreMask, LeavesBlackPixelsOutOrRefusesTheMask)
{
    const MaskCase& c = GetParam();
    const std::vector<Bgr> first = GradientPixels(4, 3);
    const std::string a = bmp("a.bmp", 4, 3, first);
    const std::string b = bmp("b.bmp", 4, 3, Changed(first, 4, {{1, 0}, {3, 2}}, 90));
    const std::string mask = writeMask(c.name);
    // Taken after the pictures and the mask are written, so that a difference later can come only
    // from the run itself.
    const std::vector<std::string> before = folderContents();

    const ProcessResult r = RunCompare({"--ignore", mask, "--map", path("map.bmp"), a, b});
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 2) {
        std::string message = c.message;
        // The mask's path is known only at run time. Each message of a refused case has to contain
        // MASK, since replace throws when find returns npos.
        message.replace(message.find("MASK"), 4, mask);
        EXPECT_EQ(r.err, "ortlan-compare: " + message + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(folderContents(), before) << "no picture is written";
        return;
    }
    EXPECT_EQ(r.err, "");
    // Compares from the total to the end of the output, so nothing may follow the ignored count.
    // What stands before the total is not checked.
    EXPECT_EQ(r.out.substr(r.out.find("総ピクセル数")), c.report);
}

// Rates are cut off, not rounded: 10 of 11 is 90.909... and is expected as 90.90. With all 12
// pixels ignored the total is 0 and the rate 0.00, yet the status is 0 because no pixel is
// unmatched.
INSTANTIATE_TEST_SUITE_P(
    Table, IgnoreMask,
    ::testing::Values(
        MaskCase{"NoneBlack", 1,
                 "総ピクセル数　　 = 12\n一致ピクセル数　 = 10\n不一致ピクセル数 = 2\n一致率 =  83.33％\n"
                 "除外ピクセル数　 = 0\n",
                 ""},
        MaskCase{"BlackOverTheDifferences", 0,
                 "総ピクセル数　　 = 10\n一致ピクセル数　 = 10\n不一致ピクセル数 = 0\n一致率 = 100.00％\n"
                 "除外ピクセル数　 = 2\n",
                 ""},
        MaskCase{"AllBlack", 0,
                 "総ピクセル数　　 = 0\n一致ピクセル数　 = 0\n不一致ピクセル数 = 0\n一致率 =   0.00％\n"
                 "除外ピクセル数　 = 12\n",
                 ""},
        MaskCase{"LargerMask", 1,
                 "総ピクセル数　　 = 11\n一致ピクセル数　 = 10\n不一致ピクセル数 = 1\n一致率 =  90.90％\n"
                 "除外ピクセル数　 = 1\n",
                 ""},
        MaskCase{"NearlyBlackIsNotIgnored", 1,
                 "総ピクセル数　　 = 12\n一致ピクセル数　 = 10\n不一致ピクセル数 = 2\n一致率 =  83.33％\n"
                 "除外ピクセル数　 = 0\n",
                 ""},
        MaskCase{"Narrower", 2, "",
                 "cannot compare: the ignore mask MASK is 3 x 3, smaller than the compared area 4 x 3"},
        MaskCase{"Lower", 2, "", "cannot compare: the ignore mask MASK is 4 x 2, smaller than the compared area 4 x 3"},
        MaskCase{"CutShort", 2, "", "MASK: is cut short: its pixel rows end at byte 90, the file has 80 bytes"},
        MaskCase{"EightBit", 2, "", "MASK: BMP Inf. Header biBitCount 異常"},
        MaskCase{"Folder", 2, "", "MASK: is a folder, not a file"},
        MaskCase{"Fifo", 2, "", "MASK: is not a regular file"},
        MaskCase{"Missing", 2, "", "MASK: No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnalysisCliTest, IgnoreRegionsLeaveTheirRectanglesOutAloneOrWithTheMask)
{
    // 4 x 3, unmatched at (1, 0) and (3, 2); the mask is black at (3, 2).
    const std::vector<Bgr> first = GradientPixels(4, 3);
    const std::string a = bmp("a.bmp", 4, 3, first);
    const std::string b = bmp("b.bmp", 4, 3, Changed(first, 4, {{1, 0}, {3, 2}}, 90));
    std::vector<Bgr> maskPixels(12, kWhite);
    // Index 11 is 2 * 4 + 3, the pixel (3, 2).
    maskPixels[11] = kBlack;
    const std::string mask = bmp("mask.bmp", 4, 3, maskPixels);
    // In the third case the rectangles and the mask cover 2 + 3 + 1 + 1 = 7 places, but (1, 0) and
    // (3, 2) are covered twice, so 5 pixels are ignored and 7 remain. The last two cases reach
    // past the right edge and start below the bottom one: such a rectangle is refused, not
    // clipped.
    const struct {
        std::vector<std::string> options;
        int status;
        std::string tail; // the report from its third line, or the error
    } cases[] = {
        {{"--ignore-region", "1,0,1,1"}, 1,
         "総ピクセル数　　 = 11\n一致ピクセル数　 = 10\n不一致ピクセル数 = 1\n一致率 =  90.90％\n除外ピクセル数　 = 1\n"},
        {{"--ignore-region", "0,0,2,2", "--ignore-region", "3,2,1,1"}, 0,
         "総ピクセル数　　 = 7\n一致ピクセル数　 = 7\n不一致ピクセル数 = 0\n一致率 = 100.00％\n除外ピクセル数　 = 5\n"},
        // Overlapping rectangles and the mask leave each pixel out once.
        {{"--ignore", mask, "--ignore-region", "0,0,2,1", "--ignore-region", "1,0,1,3", "--ignore-region", "3,2,1,1"}, 0,
         "総ピクセル数　　 = 7\n一致ピクセル数　 = 7\n不一致ピクセル数 = 0\n一致率 = 100.00％\n除外ピクセル数　 = 5\n"},
        {{"--ignore-region", "0,0,4,3"}, 0,
         "総ピクセル数　　 = 0\n一致ピクセル数　 = 0\n不一致ピクセル数 = 0\n一致率 =   0.00％\n除外ピクセル数　 = 12\n"},
        {{"--ignore-region", "3,0,2,1"}, 2,
         "ortlan-compare: cannot compare: the ignore region 3,0,2,1 does not lie inside the compared area 4 x 3\n"},
        {{"--ignore-region", "0,3,1,1"}, 2,
         "ortlan-compare: cannot compare: the ignore region 0,3,1,1 does not lie inside the compared area 4 x 3\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--map", path("map.bmp"), a, b});
        // The map of an earlier case would otherwise still be there and make the check for a
        // refused run fail.
        std::filesystem::remove(path("map.bmp"));
        const ProcessResult r = RunCompare(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status == 2) {
            EXPECT_EQ(r.err, c.tail);
            EXPECT_FALSE(std::filesystem::exists(path("map.bmp"))) << "no picture is written";
            continue;
        }
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.substr(r.out.find("総ピクセル数")), c.tail);
    }
}

TEST_F(AnalysisCliTest, IgnoreRegionsLieInTheSharedAreaOfPicturesOfOtherSizes)
{
    // Pictures of 4 x 3 and 3 x 5 share an area of 3 x 3. The region at (2, 2) is its last pixel;
    // the one at (3, 0) lies inside the first picture but outside the shared area.
    const std::string a = bmp("a.bmp", 4, 3, GradientPixels(4, 3));
    const std::string b = bmp("b.bmp", 3, 5, GradientPixels(3, 5));
    EXPECT_EQ(RunCompare({"--ignore-region", "2,2,1,1", "--allow-size-change", "-s", a, b}).err, "");
    EXPECT_EQ(RunCompare({"--ignore-region", "3,0,1,1", "--allow-size-change", "-s", a, b}).err,
              "ortlan-compare: cannot compare: the ignore region 3,0,1,1 does not lie inside the compared area 3 x 3\n");
}

TEST_F(AnalysisCliTest, IgnoredPixelsAreInNoRegionAndNoCurveEntry)
{
    const std::vector<Bgr> first = GradientPixels(4, 3);
    const std::string a = bmp("a.bmp", 4, 3, first);
    const std::string b = bmp("b.bmp", 4, 3, Changed(first, 4, {{1, 0}, {2, 0}, {3, 2}}, 90));
    std::vector<Bgr> maskPixels(12, kWhite);
    maskPixels[1] = kBlack; // (1, 0): splits nothing, shrinks the first region
    const std::string mask = bmp("mask.bmp", 4, 3, maskPixels);
    // Of the unmatched pixels (1, 0), (2, 0) and (3, 2) the mask removes the first. What remains
    // is two regions of one pixel each, a tie that is listed in reading order, and the first
    // unmatched pixel moves on to (2, 0).
    const ProcessResult r = RunCompare({"--json", "--ignore", mask, a, b});
    EXPECT_EQ(r.status, 1) << r.err;
    const std::optional<JsonValue> json = ParseJson(r.out);
    ASSERT_TRUE(json) << r.out;
    EXPECT_EQ((*json)["ignored"].text, "1");
    EXPECT_EQ((*json)["total"].text, "11");
    EXPECT_EQ((*json)["unmatched"].text, "2");
    EXPECT_EQ(Regions(*json), (std::vector<std::string>{"2,0 1x1 1", "3,2 1x1 1"}));
    EXPECT_EQ((*json)["firstUnmatched"]["x"].text, "2");
    // Entry 0 counts the pixels that differ at all; the ignored one would have made it 3.
    EXPECT_EQ(Numbers((*json)["toleranceCurve"])[0], 2);
}

TEST_F(AnalysisCliTest, ThreeStateMapAndIgnoredPixelsInThePictures)
{
    // Equal, within the tolerance, beyond it; the mask leaves out the last.
    const std::vector<Bgr> first = {{10, 20, 30}, {10, 20, 30}, {10, 20, 30}};
    const std::string a = bmp("a.bmp", 3, 1, first);
    const std::string b = bmp("b.bmp", 3, 1, {{10, 20, 30}, {10, 22, 30}, {90, 20, 30}});
    const std::string mask = bmp("mask.bmp", 3, 1, {kWhite, kWhite, kBlack});
    // The masked picture takes its pixels from the first picture: the middle one is expected with
    // green 20, not the second picture's 22. An ignored pixel keeps its picture colour there even
    // where the two differ, and is blue in the map even where they are equal, as the last case
    // shows at place 0.
    const struct {
        std::vector<std::string> options;
        std::vector<Bgr> map;
        std::vector<Bgr> masked;
    } cases[] = {
        {{}, {kWhite, kWhite, kBlack}, {first[0], first[1], kGrey}},
        {{"--map-style", "three-state"}, {kWhite, kOrange, kBlack}, {first[0], first[1], kGrey}},
        {{"--map-style", "plain", "--ignore", mask}, {kWhite, kWhite, kBlue}, first},
        {{"--map-style", "three-state", "--ignore", mask}, {kWhite, kOrange, kBlue}, first},
        {{"--map-style", "three-state", "--ignore-region", "2,0,1,1"}, {kWhite, kOrange, kBlue}, first},
        {{"--map-style", "plain", "--ignore-region", "0,0,1,1"}, {kBlue, kWhite, kBlack}, {first[0], first[1], kGrey}},
    };
    for (const auto& c : cases) {
        // With a luminance of 5 the green difference of 2 is tolerated and the blue difference of
        // 80 is not.
        std::vector<std::string> args = {"-s", "--method", "tolerant", "--luminance", "5", "--map", path("map.bmp"),
                                         "--masked", path("masked.bmp"), a, b};
        args.insert(args.end(), c.options.begin(), c.options.end());
        SCOPED_TRACE(testing::PrintToString(c.options));
        const ProcessResult r = RunCompare(args);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(LoadBack(path("map.bmp")).pixels, c.map);
        EXPECT_EQ(LoadBack(path("masked.bmp")).pixels, c.masked);
    }
}

TEST_F(AnalysisCliTest, PassLimitsDecideTheExitStatus)
{
    // One pixel of four unmatched: a match rate of 75.00.
    const std::vector<Bgr> first = GradientPixels(2, 2);
    const std::string a = bmp("a.bmp", 2, 2, first);
    const std::string b = bmp("b.bmp", 2, 2, Changed(first, 2, {{1, 1}}, 50));
    // Both limits include their own value: one unmatched pixel passes a maximum of 1, and 75.00
    // passes a minimum of 75 but not 75.01. With both given, both have to hold, so a rate limit of
    // 80 fails the run although the count is allowed. A missing file still gives 2, whatever the
    // limits are.
    const struct {
        std::vector<std::string> limits;
        std::string second;
        int status;
    } cases[] = {
        {{}, b, 1},
        {{"--max-unmatched", "1"}, b, 0},
        {{"--max-unmatched", "0"}, b, 1},
        {{"--max-unmatched", "0"}, a, 0},
        {{"--min-rate", "75"}, b, 0},
        {{"--min-rate", "75.00"}, b, 0},
        {{"--min-rate", "75.01"}, b, 1},
        {{"--min-rate", "74.9"}, b, 0},
        {{"--min-rate", "100"}, a, 0},
        {{"--max-unmatched", "1", "--min-rate", "75"}, b, 0},
        {{"--max-unmatched", "1", "--min-rate", "80"}, b, 1},
        {{"--max-unmatched", "0", "--min-rate", "50"}, b, 1},
        {{"--max-unmatched", "9"}, path("missing.bmp"), 2},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"-s", a, c.second};
        args.insert(args.end(), c.limits.begin(), c.limits.end());
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_EQ(RunCompare(args).status, c.status);
    }
}

} // namespace
