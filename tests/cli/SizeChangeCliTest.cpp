// Two images of different sizes differ, whatever their shared area holds: a
// single comparison exits 1 and says both sizes, a folder comparison calls
// the pair "differ" (with a JUnit failure and both sizes in the report), and
// neither pass limit lets them pass. --allow-size-change keeps the shared
// area's verdict. The counts and the report stay those of the shared area.

#include "BatchFixture.h"

namespace {

struct SizeCase {
    const char* name;
    int firstWidth, firstHeight, secondWidth, secondHeight;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
    // messages instead of the struct's raw bytes.
    friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
};

// SetUp puts one picture under the same relative name in both folders, so a folder run pairs them,
// while the returned paths serve the single comparisons. The helpers below derive each expectation
// from the parameter, which lets every test body serve equal and unequal sizes alike.
class SizeChange : public BatchFixture, public ::testing::WithParamInterface<SizeCase> {
protected:
    // Gradients agree wherever both pictures reach: the shared area matches.
    void SetUp() override
    {
        const SizeCase& c = GetParam();
        first = inExpected("shot.png", PngBytes(c.firstWidth, c.firstHeight, RgbaGradient(c.firstWidth, c.firstHeight)));
        second =
            inActual("shot.png", PngBytes(c.secondWidth, c.secondHeight, RgbaGradient(c.secondWidth, c.secondHeight)));
    }

    // One differing side is enough: 7x5 against 8x5 differs just as 7x5 against 9x8 does.
    bool sizesDiffer() const
    {
        const SizeCase& c = GetParam();
        return c.firstWidth != c.secondWidth || c.firstHeight != c.secondHeight;
    }

    // The same wording is expected on standard error, in the JUnit failure and in the HTML report,
    // so a change to it has to be made in all three outputs.
    std::string sizesLine() const
    {
        const SizeCase& c = GetParam();
        return "sizes differ: " + std::to_string(c.firstWidth) + "x" + std::to_string(c.firstHeight) + " against " +
               std::to_string(c.secondWidth) + "x" + std::to_string(c.secondHeight);
    }

    // The kind is checked as well as the value, because the equal-size case expects false and a
    // field of another type could hold that as a mere default.
    void expectSizesDiffer(const JsonValue& field) const
    {
        EXPECT_EQ(field.kind, JsonValue::Kind::Bool);
        EXPECT_EQ(field.boolean, sizesDiffer());
    }

    // The overlap takes the smaller width and the smaller height separately: 7x5 against 9x8 gives
    // 7 * 5 = 35, and 7x5 against 6x4 gives 24. The first factor is widened so that the product is
    // computed in 64 bits.
    int64_t sharedArea() const
    {
        const SizeCase& c = GetParam();
        return int64_t{std::min(c.firstWidth, c.secondWidth)} * std::min(c.firstHeight, c.secondHeight);
    }

    std::string first;
    std::string second;
};

TEST_P(SizeChange, ASinglePairDiffersUnlessAllowed)
{
    // Equal sizes must give status 0 and an empty error stream, so these two values also guard
    // against a message that is printed needlessly.
    const int failing = sizesDiffer() ? 1 : 0;
    const std::string said = sizesDiffer() ? "ortlan-compare: " + sizesLine() + "\n" : "";
    ProcessResult r = RunCompare({first, second});
    EXPECT_EQ(r.status, failing);
    EXPECT_EQ(r.err, said);
    // The report is the shared area's: every pixel of it matched.
    EXPECT_NE(r.out.find("総ピクセル数　　 = " + std::to_string(sharedArea()) + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("不一致ピクセル数 = 0\n"), std::string::npos) << r.out;

    // No pass limit excuses a size change; quiet or not, the line is said.
    for (const std::vector<std::string>& limits : {std::vector<std::string>{"--max-unmatched", "100"},
                                                   {"--min-rate", "0"}, {"-s", "--method", "tolerant"}}) {
        std::vector<std::string> args = limits;
        args.insert(args.end(), {first, second});
        r = RunCompare(args);
        EXPECT_EQ(r.status, failing) << testing::PrintToString(limits);
        EXPECT_EQ(r.err, said);
    }

    // With the switch, the message goes as well as the failing status.
    r = RunCompare({"--allow-size-change", first, second});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// The first run names no schema and must carry the field; the second asks for schema 1, which must
// keep its old shape even when the sizes differ.
TEST_P(SizeChange, JsonSaysSoInSchemaTwoOnly)
{
    ProcessResult r = RunCompare({"--json", first, second});
    EXPECT_EQ(r.status, sizesDiffer() ? 1 : 0);
    const std::optional<JsonValue> two = ParseJson(r.out);
    ASSERT_TRUE(two) << r.out;
    expectSizesDiffer((*two)["sizesDiffer"]);
    EXPECT_EQ((*two)["unmatched"].number, 0);
    EXPECT_EQ((*two)["total"].number, sharedArea());

    // The size switch is given here so that status 0 is expected for every case, and the checks
    // that follow concern the shape of the output alone.
    r = RunCompare({"--json", "--json-schema", "1", "--allow-size-change", first, second});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("sizesDiffer"), std::string::npos) << r.out;
    // Schema 1 has to end with this field, so anything appended after it would be caught too.
    const std::string end = ",\"rangeThreshold\":null}\n";
    // The std::min keeps the start position within the string. Output shorter than the ending is
    // then compared whole and fails normally, where a wrapped-around position would make substr
    // throw.
    EXPECT_EQ(r.out.substr(r.out.size() - std::min(r.out.size(), end.size())), end);
}

TEST_P(SizeChange, AFolderComparisonCallsThePairDifferent)
{
    ProcessResult r = RunCompare(batchArgs({"--junit", path("junit.xml"), "--report", path("report")}));
    EXPECT_EQ(r.status, sizesDiffer() ? 1 : 0) << r.err;
    std::vector<JsonValue> lines = ParseLines(r.out);
    // This has to be an ASSERT, since lines[0] is read straight after it.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["status"].text, sizesDiffer() ? "differ" : "matched");
    expectSizesDiffer(lines[0]["sizesDiffer"]);
    EXPECT_EQ(lines[0]["unmatched"].number, 0);
    const std::string junit = ReadText(path("junit.xml"));
    const std::string html = ReadText(path("report/index.html"));
    if (sizesDiffer()) {
        // The size line comes first and the pixel count follows, starting at 0 because the shared
        // area matches.
        EXPECT_NE(junit.find("<failure type=\"differ\" message=\"" + sizesLine() + "; 0 of "), std::string::npos)
            << junit;
        EXPECT_NE(html.find("<div class=\"message\">" + sizesLine() + "</div>"), std::string::npos);
    } else {
        EXPECT_EQ(junit.find("<failure"), std::string::npos) << junit;
        EXPECT_EQ(html.find("sizes differ"), std::string::npos);
    }

    // A limit of 0 is met by the matching shared area, so the size change is the one thing that
    // could fail this run, and the switch lifts it.
    r = RunCompare(batchArgs({"--allow-size-change", "--max-unmatched", "0"}));
    EXPECT_EQ(r.status, 0) << r.err;
    lines = ParseLines(r.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["status"].text, "matched");
}

// The cases change width alone, height alone, both upwards and both downwards; SameSize is the
// control. The names become part of the test names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, SizeChange,
                         ::testing::Values(SizeCase{"SameSize", 7, 5, 7, 5}, SizeCase{"Wider", 7, 5, 8, 5},
                                           SizeCase{"Taller", 7, 5, 7, 6}, SizeCase{"Both", 7, 5, 9, 8},
                                           SizeCase{"Smaller", 7, 5, 6, 4}, SizeCase{"OnePixel", 1, 1, 1, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
