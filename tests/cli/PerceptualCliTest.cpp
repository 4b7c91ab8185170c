// ortlan-compare --method perceptual as a user runs it: small pairs whose
// counts pixelmatch gave (8.0.0 for --metric oklab, 7.2.0 for yiq; the
// library's peer table holds more), through PNG and BMP files, with and
// without --count-antialiased, at several thresholds; the JSON's own fields;
// the options that need the method or refuse it; the pass limits, ignore
// regions and the three-state map; and --batch.

#include <array>
#include <string>
#include <vector>

#include "BatchFixture.h"
#include "CliFixture.h"
#include "GridPicture.h"
#include "JsonValue.h"
#include "PerceptualPeerPairs.h"

namespace {

// The thresholds of PerceptualPeerPairs.h, as given and as curve entries.
const char* const kThresholds[] = {"0", "0.01", "0.05", "0.1", "0.2", "0.5", "1"};
// Entry n of the curve is the count at threshold n/100, so "0.05" is entry 5 and "1" is entry 100.
// The order has to follow kThresholds and the counts in PeerCounts, since all three are read with
// the same index.
const int kCurveEntries[] = {0, 1, 5, 10, 20, 50, 100};

// The peer table's pairs that show each kind of difference once.
std::vector<PeerPair> ProgramPairs()
{
    return {PeerPairNamed("edge shading changed"), PeerPairNamed("shaded dot beside an edge"),
            PeerPairNamed("red against yellow"), PeerPairNamed("half transparent edge moved"),
            PeerPairNamed("transparent against black and white along the background")};
}

class PerceptualFixture : public CliFixture {
protected:
    // The picture of `rows`: an opaque one as a BMP file, one with alpha as a
    // PNG file with alpha.
    std::string file(const std::string& name, const std::vector<std::string>& rows) const
    {
        // One letter is one pixel and the first row gives the width, so the rows must not be empty
        // and must be equally long.
        const int width = static_cast<int>(rows[0].size());
        const int height = static_cast<int>(rows.size());
        const std::vector<Rgba> pixels = GridPixels(rows);
        // The Bgr pixels of the BMP branch have no alpha, so a picture that is not opaque has to
        // take the PNG branch to keep it.
        if (!GridIsOpaque(rows))
            return png(name + ".png", width, height, pixels, PngBuild().withColour(PngColour::RgbAlpha));
        std::vector<Bgr> bgr;
        for (const Rgba& p : pixels)
            bgr.push_back(Bgr{p.b, p.g, p.r});
        return bmp(name + ".bmp", width, height, bgr);
    }
};

class PeerCountsCliTest : public PerceptualFixture, public ::testing::WithParamInterface<PeerPair> {};

// Runs the program 28 times for a pair: two metrics, with and without anti-aliased pixels counted,
// at seven thresholds.
TEST_P(PeerCountsCliTest, AgreeForEachMetricThresholdAndAntialiasingSetting)
{
    const PeerPair& p = GetParam();
    const std::string first = file("first", p.first);
    const std::string second = file("second", p.second);
    for (const char* metric : {"oklab", "yiq"})
        for (const bool counting : {false, true}) {
            const bool oklab = std::string(metric) == "oklab";
            const PeerCounts& expected = oklab ? (counting ? p.oklabCountingAntialiased : p.oklab)
                                           : (counting ? p.yiqCountingAntialiased : p.yiq);
            // Taken from the counting run whatever this run's setting is, because the number left
            // out is a difference: if counting gives 7 and not counting 4, the JSON must say 3
            // anti-aliased.
            const PeerCounts& withAntialiased = oklab ? p.oklabCountingAntialiased : p.yiqCountingAntialiased;
            for (std::size_t i = 0; i < std::size(kThresholds); ++i) {
                SCOPED_TRACE(testing::Message() << metric << ", threshold " << kThresholds[i]
                                                << (counting ? ", --count-antialiased" : ""));
                std::vector<std::string> args = {"--json", "--method", "perceptual", "--metric", metric,
                                                 "--threshold", kThresholds[i], first, second};
                if (counting)
                    args.insert(args.begin(), "--count-antialiased");
                const ProcessResult r = RunCompare(args);
                // No pass limit is given, so a single unmatched pixel is enough for exit status 1.
                EXPECT_EQ(r.status, expected[i] == 0 ? 0 : 1) << r.err;
                const auto json = ParseJson(r.out);
                ASSERT_TRUE(json) << r.out;
                const JsonValue& j = *json;
                EXPECT_EQ(j["unmatched"].text, std::to_string(expected[i]));
                EXPECT_EQ(j["method"].text, "perceptual");
                EXPECT_EQ(j["metric"].text, metric);
                EXPECT_EQ(j["countAntialiased"].boolean, counting);
                // Those the detector left out are those counting them adds.
                EXPECT_EQ(j["antialiased"].text, std::to_string(counting ? 0 : withAntialiased[i] - expected[i]));
                // The size is asserted first because entry 100 is read below. The curve does not
                // depend on the run's own --threshold: all seven known entries are checked again
                // at every threshold.
                ASSERT_EQ(j["thresholdCurve"].items.size(), 101u);
                for (std::size_t k = 0; k < std::size(kCurveEntries); ++k)
                    EXPECT_EQ(j["thresholdCurve"].items[static_cast<std::size_t>(kCurveEntries[k])].text,
                              std::to_string(expected[k]))
                        << "entry " << kCurveEntries[k];
                // The curve and limits of the luminance methods have no meaning here. An absent
                // member reads as Null too, so these lines accept a field that is null or left
                // out.
                EXPECT_EQ(j["toleranceCurve"].kind, JsonValue::Kind::Null);
                EXPECT_EQ(j["smallestPassingLuminance"].kind, JsonValue::Kind::Null);
                EXPECT_EQ(j["luminanceThreshold"].kind, JsonValue::Kind::Null);
            }
        }
}

// The pairs' names contain spaces, which a test name cannot, so PeerPairTestName supplies the
// name.
INSTANTIATE_TEST_SUITE_P(Table, PeerCountsCliTest, ::testing::ValuesIn(ProgramPairs()),
                         [](const auto& info) { return PeerPairTestName(info.param); });

using PerceptualCliTest = PerceptualFixture;

// One pair of three pixels serves the whole test: the first pixel can never pass, the second
// passes from a small threshold on, and the third is equal. Each expected count follows from which
// of the first two is still unmatched.
TEST_F(PerceptualCliTest, TheDefaultsAndTheJsonOfBothSchemas)
{
    // Black against white, which no OKLab threshold passes, and a grey a
    // little off, which 0.01 passes.
    const std::string a = file("a", {"KGW"});
    const std::string b = file("b", {"WgW"});
    const ProcessResult two = RunCompare({"--json", "--method", "perceptual", a, b});
    EXPECT_EQ(two.status, 1);
    const auto json = ParseJson(two.out);
    ASSERT_TRUE(json) << two.out;
    const JsonValue& j = *json;
    // Neither --metric nor --threshold was given, so these two are the defaults.
    EXPECT_EQ(j["metric"].text, "oklab");
    EXPECT_EQ(j["threshold"].text, "0.1");
    EXPECT_EQ(j["unmatched"].text, "1");
    EXPECT_EQ(j["firstUnmatched"]["x"].text, "0");
    EXPECT_EQ(j["regions"]["count"].text, "1");
    // At 0 both the black and the grey pixel are unmatched; at 0.01 the grey passes; at 1 the
    // black still does not. With no threshold that passes the pair, the smallest passing one is
    // null.
    EXPECT_EQ(j["thresholdCurve"].items[0].text, "2");
    EXPECT_EQ(j["thresholdCurve"].items[1].text, "1");
    EXPECT_EQ(j["thresholdCurve"].items[100].text, "1");
    EXPECT_EQ(j["smallestPassingThreshold"].kind, JsonValue::Kind::Null);

    // Schema 1 stays as it was: its own fields, the two thresholds null.
    const ProcessResult one = RunCompare({"--json", "--json-schema", "1", "--method", "perceptual", a, b});
    EXPECT_EQ(one.status, 1);
    // The bare word is searched for, so no field whose name contains "metric" may appear in schema
    // 1.
    EXPECT_EQ(one.out.find("metric"), std::string::npos) << one.out;
    // The closing brace is part of the text looked for: nothing may follow the two thresholds in
    // that object.
    EXPECT_NE(one.out.find("\"method\":\"perceptual\",\"luminanceThreshold\":null,\"rangeThreshold\":null}"),
              std::string::npos)
        << one.out;

    // Once the black pixel is left out, the smallest passing threshold is
    // the grey's: it passes there, and a thousandth below it does not.
    const std::vector<std::string> leaveOut = {"--method", "perceptual", "--ignore-region", "0,0,1,1", a, b};
    // Options are inserted at the front so that the two files stay last.
    const ProcessResult left = RunCompare([&] {
        std::vector<std::string> args = leaveOut;
        args.insert(args.begin(), "--json");
        return args;
    }());
    EXPECT_EQ(left.status, 0);
    const auto leftJson = ParseJson(left.out);
    ASSERT_TRUE(leftJson) << left.out;
    EXPECT_EQ((*leftJson)["ignored"].text, "1");
    // One unmatched pixel at 0 and none at 0.01 put the smallest passing threshold above 0 and no
    // higher than 0.01.
    EXPECT_EQ((*leftJson)["thresholdCurve"].items[0].text, "1");
    EXPECT_EQ((*leftJson)["thresholdCurve"].items[1].text, "0");
    const std::string smallest = (*leftJson)["smallestPassingThreshold"].text;
    // The digits after "0.00" are read as thousandths: "0.004" gives 4, and the loop then runs at
    // 0.004, which must pass, and at 0.003, which must not. The assertion guards the cut, as
    // "0.01" would leave nothing to convert.
    ASSERT_EQ(smallest.substr(0, 4), "0.00") << smallest;
    const int thousandths = std::stoi(smallest.substr(4));
    for (const int at : {thousandths, thousandths - 1}) {
        std::vector<std::string> args = leaveOut;
        args.insert(args.begin(), {"-s", "--threshold", "0.00" + std::to_string(at)});
        EXPECT_EQ(RunCompare(args).status, at == thousandths ? 0 : 1) << at;
    }

    // The other methods print the perceptual fields as null.
    const ProcessResult exact = RunCompare({"--json", a, b});
    const auto exactJson = ParseJson(exact.out);
    ASSERT_TRUE(exactJson) << exact.out;
    for (const char* field : {"metric", "threshold", "countAntialiased", "antialiased", "thresholdCurve",
                              "smallestPassingThreshold"})
        EXPECT_EQ((*exactJson)[field].kind, JsonValue::Kind::Null) << field;
}

// The pictures differ in two ways: the whole fourth column changes from L to D, five pixels, and
// the last pixel of the last row turns black. The first is to be classed as anti-aliasing, the
// second as a real difference.
TEST_F(PerceptualCliTest, PassLimitsAndTheThreeStateMap)
{
    // A line shaded again beside a black block, a grey a little off, and a
    // dot that is a real change.
    const std::vector<std::string> firstRows = {"KKKLWW", "KKKLWW", "KKKLWW", "KKKLWW", "KKKLWW"};
    const std::vector<std::string> secondRows = {"KKKDWW", "KKKDWW", "KKKDWW", "KKKDWW", "KKKDWK"};
    const std::string a = file("a", firstRows);
    const std::string b = file("b", secondRows);
    const std::string map = path("map.png");
    const ProcessResult r = RunCompare({"-s", "--method", "perceptual", "--map", map, "--map-style", "three-state", a, b});
    EXPECT_EQ(r.status, 1) << r.err;
    const DecodedPicture picture = DecodePicture(map);
    ASSERT_EQ(picture.width, 6);
    // Equal pixels white, the anti-aliased column orange, the dot black.
    const auto colour = [&](int x, int y) {
        // The 6 is the width asserted above, so (5, 4) is pixel 29. The bytes lie in the order
        // blue, green, red and are turned round to compare as RGB.
        const uint8_t* p = picture.bytes.data() + (static_cast<std::size_t>(y) * 6 + x) * picture.bytesPerPixel;
        return std::array<int, 3>{p[2], p[1], p[0]};
    };
    EXPECT_EQ(colour(0, 0), (std::array<int, 3>{255, 255, 255}));
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(colour(3, y), (std::array<int, 3>{230, 159, 0})) << "row " << y;
    EXPECT_EQ(colour(5, 4), (std::array<int, 3>{0, 0, 0}));

    // The dot alone is within a limit of 1. Counting the anti-aliased column makes it six
    // unmatched pixels, over the same limit, and ignoring the dot's one-pixel region leaves none.
    EXPECT_EQ(RunCompare({"-s", "--method", "perceptual", "--max-unmatched", "1", a, b}).status, 0);
    EXPECT_EQ(RunCompare({"-s", "--method", "perceptual", "--count-antialiased", "--max-unmatched", "1", a, b}).status,
              1);
    EXPECT_EQ(RunCompare({"-s", "--method", "perceptual", "--ignore-region", "5,4,1,1", a, b}).status, 0);
}

TEST_F(PerceptualCliTest, OptionsThatNeedTheMethodOrRefuseIt)
{
    // The same file is given twice, so a comparison that did run would find no difference and exit
    // with 0; status 2 can come only from a refusal.
    const std::string a = bmp("a.bmp", 1, 1, {{1, 2, 3}});
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"--metric", "yiq"}, "--metric needs --method perceptual"},
        {{"--method", "tolerant", "--threshold", "0.2"}, "--threshold needs --method perceptual"},
        {{"--count-antialiased"}, "--count-antialiased needs --method perceptual"},
        {{"--method", "perceptual", "--luminance", "4"}, "--luminance cannot be used with --method perceptual"},
        {{"--range", "1", "--method", "perceptual"}, "--range cannot be used with --method perceptual"},
        {{"--method", "perceptual", "--metric", "lab"}, "unknown metric 'lab' (oklab or yiq)"},
        {{"--method", "perceptual", "--threshold", "1.001"},
         "option --threshold needs a number from 0 to 1 with at most three decimals, not '1.001'"},
        {{"--method", "perceptual", "--threshold", "0.0005"},
         "option --threshold needs a number from 0 to 1 with at most three decimals, not '0.0005'"},
        {{"--method", "perceptual", "--threshold", "-0.1"},
         "option --threshold needs a number from 0 to 1 with at most three decimals, not '-0.1'"},
        {{"--method", "perceptual", "--threshold", ".5"},
         "option --threshold needs a number from 0 to 1 with at most three decimals, not '.5'"},
        {{"--batch", "--metric", "oklab"}, "--metric needs --method perceptual"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {a, a});
        SCOPED_TRACE(c.reason);
        const ProcessResult r = RunCompare(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // Only the first line of the error output is compared; what may follow it is left open. In
        // the --batch case the arguments are files, not folders, yet the option's complaint has to
        // come first.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), std::string("ortlan-compare: ") + c.reason);
    }
    // Thresholds as given: whole, one decimal, three.
    for (const char* threshold : {"0", "1", "0.5", "0.125"})
        EXPECT_EQ(RunCompare({"-s", "--method", "perceptual", "--threshold", threshold, a, a}).status, 0) << threshold;
}

using PerceptualBatchTest = BatchFixture;

// One pair differs by anti-aliasing alone and the other by a real dot, so the run as a whole exits
// with 1 although the first pair matches.
TEST_F(PerceptualBatchTest, EveryPairIsComparedAndTheReportNamesTheSettings)
{
    const auto rows = [](const std::vector<std::string>& letters) { return GridPixels(letters); };
    inExpected("aa.png", PngBytes(6, 2, rows({"KKKLWW", "KKKLWW"})));
    inActual("aa.png", PngBytes(6, 2, rows({"KKKDWW", "KKKDWW"})));
    inExpected("dot.png", PngBytes(3, 1, rows({"WWW"})));
    inActual("dot.png", PngBytes(3, 1, rows({"WKW"})));
    const ProcessResult r = RunCompare(
        batchArgs({"--method", "perceptual", "--metric", "yiq", "--threshold", "0.05", "--report", path("report")}));
    EXPECT_EQ(r.status, 1) << r.err;
    const std::vector<JsonValue> lines = ParseLines(r.out);
    // Asserted before the lines are indexed. They are expected in path order, aa.png before
    // dot.png.
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[0]["path"].text, "aa.png");
    EXPECT_EQ(lines[0]["status"].text, "matched"); // the shaded edge is anti-aliasing
    // The changed column is two rows high, hence 2.
    EXPECT_EQ(lines[0]["antialiased"].text, "2");
    EXPECT_EQ(lines[1]["path"].text, "dot.png");
    EXPECT_EQ(lines[1]["status"].text, "differ");
    EXPECT_EQ(lines[1]["unmatched"].text, "1");
    EXPECT_EQ(lines[1]["metric"].text, "yiq");
    EXPECT_EQ(lines[1]["threshold"].text, "0.05");
    // The settings must also reach the HTML page, as one phrase with the values given on the
    // command line.
    const std::string page = ReadText(path("report/index.html"));
    EXPECT_NE(page.find("method perceptual, metric yiq, threshold 0.05"), std::string::npos);
}

} // namespace
