// ortlan-compare's command line: usage errors, help, version, where options
// may stand, and quiet output.

#include "CliFixture.h"

namespace {

// The refusal of an --ignore-region value that is not a rectangle.
std::string rectangleWanted(const std::string& value)
{
    // The value is echoed exactly as typed, so each table row passes the same string here that it
    // gives to the option.
    return "option --ignore-region needs X,Y,W,H: a rectangle's left and top (0 or more), width and height "
           "(1 or more) in pixels, not '" + value + "'";
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args; // "A" and "B" stand for two valid files
    // The text expected between the program's name and the line break before the usage, compared
    // to the last character.
    std::string reason;
    // GoogleTest finds this by argument lookup and shows the name for a failing case instead of a
    // dump of the struct.
    friend void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }
};

class UsageError : public CliFixture, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(UsageError, PrintsTheReasonAndTheUsage)
{
    // "A" and "B" both become this one readable file, so a refusal cannot come from a bad picture.
    // Other words pass unchanged: "C" stays "C", which is why the ThreeFiles reason ends in "(C)".
    const std::string a = bmp("a.bmp", 2, 2, GradientPixels(2, 2));
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args)
        args.push_back(arg == "A" || arg == "B" ? a : arg);

    const ProcessResult r = RunCompare(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // rfind with position 0 gives 0 only if the text starts with the expected string. The reason
    // must therefore come first and the usage right after it, while the rest of the usage text
    // stays free to change.
    EXPECT_EQ(r.err.rfind("ortlan-compare: " + GetParam().reason + "\nUsage: ortlan-compare ", 0), 0u) << r.err;
}

// Each row holds one mistake and the reason it must produce. Values that start with a dash, such
// as "-1" after --luminance, are taken as the option's value and refused by range, not as unknown
// options. "--map=" has an empty value, while a final "--map" has none, and the two get different
// reasons. The 20-digit luminance does not fit in 64 bits and must still be refused as out of
// range. Repeating an option is an error even with the same value, and -s counts as --quiet. The
// names become test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Table, UsageError,
    ::testing::Values(
        UsageCase{"NoArguments", {}, "missing the two file names"},
        UsageCase{"OneFile", {"A"}, "missing the second file name"},
        UsageCase{"ThreeFiles", {"A", "B", "C"}, "too many file names (C)"},
        UsageCase{"UnknownLongOption", {"--colour", "A", "B"}, "unknown option --colour"},
        UsageCase{"UnknownShortOption", {"A", "-x", "B"}, "unknown option -x"},
        UsageCase{"UnknownMethod", {"--method", "fuzzy", "A", "B"},
                  "unknown method 'fuzzy' (exact, tolerant or neighbourhood)"},
        UsageCase{"MethodWithoutValue", {"A", "B", "--method"}, "option --method needs a value"},
        UsageCase{"MapWithoutValue", {"A", "B", "--map"}, "option --map needs a value"},
        UsageCase{"EmptyMapName", {"--map=", "A", "B"}, "option --map needs a file name"},
        UsageCase{"SameOutputTwice", {"--map", "o.bmp", "--masked", "o.bmp", "A", "B"},
                  "--map and --masked name the same file"},
        UsageCase{"LuminanceTooLarge", {"--luminance", "256", "A", "B"},
                  "option --luminance needs a whole number from 0 to 255, not '256'"},
        UsageCase{"LuminanceNegative", {"--luminance", "-1", "A", "B"},
                  "option --luminance needs a whole number from 0 to 255, not '-1'"},
        UsageCase{"LuminanceTrailingText", {"--luminance", "10x", "A", "B"},
                  "option --luminance needs a whole number from 0 to 255, not '10x'"},
        UsageCase{"LuminanceLeadingSpace", {"--luminance", " 5", "A", "B"},
                  "option --luminance needs a whole number from 0 to 255, not ' 5'"},
        UsageCase{"LuminancePlusSign", {"--luminance=+5", "A", "B"},
                  "option --luminance needs a whole number from 0 to 255, not '+5'"},
        UsageCase{"LuminanceEmpty", {"--luminance=", "A", "B"},
                  "option --luminance needs a whole number from 0 to 255, not ''"},
        UsageCase{"LuminanceHuge", {"--luminance", "99999999999999999999", "A", "B"},
                  "option --luminance needs a whole number from 0 to 255, not '99999999999999999999'"},
        UsageCase{"RangeTooLarge", {"--range", "9", "A", "B"},
                  "option --range needs a whole number from 0 to 8, not '9'"},
        UsageCase{"RangeFraction", {"--range", "1.5", "A", "B"},
                  "option --range needs a whole number from 0 to 8, not '1.5'"},
        UsageCase{"RepeatedValueOption", {"--range", "1", "--range", "1", "A", "B"},
                  "option --range given more than once"},
        UsageCase{"RepeatedFlag", {"-s", "--quiet", "A", "B"}, "option --quiet given more than once"},
        UsageCase{"FlagWithValue", {"--json=yes", "A", "B"}, "option --json takes no value"},
        UsageCase{"UnknownSchema", {"--json", "--json-schema", "3", "A", "B"},
                  "option --json-schema needs a whole number from 1 to 2, not '3'"},
        UsageCase{"SchemaWithoutJson", {"--json-schema", "1", "A", "B"}, "--json-schema needs --json"},
        UsageCase{"TooManyRegions", {"--json", "--regions", "10001", "A", "B"},
                  "option --regions needs a whole number from 0 to 10000, not '10001'"},
        UsageCase{"NegativeRegions", {"--json", "--regions=-1", "A", "B"},
                  "option --regions needs a whole number from 0 to 10000, not '-1'"},
        UsageCase{"RegionsWithoutJson", {"--regions", "3", "A", "B"}, "--regions needs --json with schema 2"},
        UsageCase{"RegionsWithSchemaOne", {"--json", "--json-schema", "1", "--regions", "3", "A", "B"},
                  "--regions needs --json with schema 2"},
        UsageCase{"UnknownMapStyle", {"--map", "m.bmp", "--map-style", "colour", "A", "B"},
                  "unknown map style 'colour' (plain or three-state)"},
        UsageCase{"MapStyleWithoutMap", {"--map-style", "three-state", "A", "B"}, "--map-style needs --map"},
        UsageCase{"EmptyMaskName", {"--ignore=", "A", "B"}, "option --ignore needs a file name"},
        UsageCase{"MaskWithoutValue", {"A", "B", "--ignore"}, "option --ignore needs a value"},
        UsageCase{"RegionOfZeroWidth", {"--ignore-region", "1,1,0,4", "A", "B"}, rectangleWanted("1,1,0,4")},
        UsageCase{"RegionOfNegativeHeight", {"--ignore-region=0,0,3,-2", "A", "B"}, rectangleWanted("0,0,3,-2")},
        UsageCase{"RegionLeftOfTheArea", {"--ignore-region", "-1,0,3,2", "A", "B"}, rectangleWanted("-1,0,3,2")},
        UsageCase{"RegionOfThreeNumbers", {"--ignore-region", "1,2,3", "A", "B"}, rectangleWanted("1,2,3")},
        UsageCase{"RegionOfFiveNumbers", {"--ignore-region", "1,2,3,4,5", "A", "B"}, rectangleWanted("1,2,3,4,5")},
        UsageCase{"NegativeLimit", {"--max-unmatched", "-1", "A", "B"},
                  "option --max-unmatched needs a whole number of pixels, 0 or more, not '-1'"},
        UsageCase{"LimitNotANumber", {"--max-unmatched", "ten", "A", "B"},
                  "option --max-unmatched needs a whole number of pixels, 0 or more, not 'ten'"},
        UsageCase{"RateAboveHundred", {"--min-rate", "100.01", "A", "B"},
                  "option --min-rate needs a percentage from 0 to 100 with at most two decimals, not '100.01'"},
        UsageCase{"RateWithThreeDecimals", {"--min-rate", "99.999", "A", "B"},
                  "option --min-rate needs a percentage from 0 to 100 with at most two decimals, not '99.999'"},
        UsageCase{"RateWithoutWholePart", {"--min-rate", ".5", "A", "B"},
                  "option --min-rate needs a percentage from 0 to 100 with at most two decimals, not '.5'"},
        UsageCase{"RateEndingInAPoint", {"--min-rate", "5.", "A", "B"},
                  "option --min-rate needs a percentage from 0 to 100 with at most two decimals, not '5.'"},
        UsageCase{"RateWithSign", {"--min-rate", "+5", "A", "B"},
                  "option --min-rate needs a percentage from 0 to 100 with at most two decimals, not '+5'"},
        UsageCase{"RepeatedLimit", {"--min-rate", "5", "--min-rate", "6", "A", "B"},
                  "option --min-rate given more than once"}),
    [](const auto& info) { return std::string(info.param.name); });

using CommandLineTest = CliFixture;

// Help is a successful run: the text goes to standard output, with status 0 and nothing on the
// error stream.
TEST_F(CommandLineTest, HelpDescribesEveryOptionAndTheExitStatus)
{
    const ProcessResult r = RunCompare({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Each word is only searched for, so order and layout are not fixed. The spaces around 0, 1
    // and 2 tie those to indented entries, since a bare digit would also be found inside numbers
    // such as 10000. A new option needs its name added here to be covered.
    for (const char* word : {"--method", "exact", "tolerant", "neighbourhood", "--luminance", "--range", "--map",
                             "--masked", "--json", "--quiet", "--version", "Exit status", "  0 ", "  1 ", "  2 ",
                             "--map-style", "three-state", "--ignore", "--ignore-region", "除外ピクセル数", "--json-schema", "--regions",
                             "--max-unmatched", "--min-rate", "RGB(230,159,0)", "RGB(0,114,178)", "ignored",
                             "firstUnmatched", "regions", "toleranceCurve", "smallestPassingLuminance",
                             "matchedAtPlace", "matchedViaNeighbour"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

TEST_F(CommandLineTest, VersionPrintsTheVersion)
{
    const ProcessResult r = RunCompare({"--version"});
    EXPECT_EQ(r.status, 0);
    // Compared as a whole, line break included, so a change of version number has to be made here
    // too.
    EXPECT_EQ(r.out, "ortlan-compare 1.0\n");
    EXPECT_EQ(r.err, "");
}

// Gives the same request in three orders, with the method's value both as a separate word and
// after an equals sign.
TEST_F(CommandLineTest, OptionsMayStandAnywhereBeforeTheEndMark)
{
    const std::string a = bmp("a.bmp", 2, 1, {{1, 2, 3}, {4, 5, 6}});
    // The second pixel differs by 3 in one channel. The exact method would give status 1, so
    // status 0 below shows that the tolerant method was really applied and not just named in the
    // output.
    const std::string b = bmp("b.bmp", 2, 1, {{1, 2, 3}, {4, 5, 9}});
    const std::vector<std::vector<std::string>> orders = {
        {"--json", "--method", "tolerant", a, b},
        {a, "--method=tolerant", b, "--json"},
        {a, b, "--json", "--method", "tolerant"},
    };
    for (const auto& args : orders) {
        const ProcessResult r = RunCompare(args);
        EXPECT_EQ(r.status, 0) << r.err;
        // Finding this text proves two things at once: --json was obeyed in this position, and so
        // was --method.
        EXPECT_NE(r.out.find("\"method\":\"tolerant\""), std::string::npos) << r.out;
    }
}

TEST_F(CommandLineTest, DoubleDashMakesTheRestFileNames)
{
    // Both files are named like options, one of them like a real one. They hold the same pixel, so
    // a run that accepts them as files ends with status 0.
    bmp("-first.bmp", 1, 1, {{1, 2, 3}});
    bmp("--json", 1, 1, {{1, 2, 3}});
    ProcessOptions inFolder;
    // The names must be passed bare. With the folder in front they would no longer begin with a
    // dash, and the test would prove nothing.
    inFolder.workingFolder = dir.path();

    // Here -s stands before the end mark and still works as an option, which the empty output
    // confirms. The --json after the mark is the second picture.
    ProcessResult r = RunCompare({"-s", "--", "-first.bmp", "--json"}, inFolder);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");

    // The mark covers only what follows it, so a name with a dash in front of it is still read as
    // an option and refused.
    r = RunCompare({"-first.bmp", "--", "--json"}, inFolder);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("ortlan-compare: unknown option -first.bmp\n", 0), 0u) << r.err;
}

// With -s or --quiet the exit status is the only answer, so it must stay correct while both
// streams are empty.
TEST_F(CommandLineTest, QuietPrintsNothingButStillTells)
{
    const std::string a = bmp("a.bmp", 1, 1, {{1, 2, 3}});
    const std::string b = bmp("b.bmp", 1, 1, {{1, 2, 4}});
    const struct {
        std::vector<std::string> args;
        // 1 for the pair whose pixels differ by one step in one channel, 0 for a file compared
        // with itself. The third case shows that -s also silences --json.
        int status;
    } cases[] = {{{"-s", a, b}, 1}, {{"--quiet", a, a}, 0}, {{"--json", "-s", a, b}, 1}};
    for (const auto& c : cases) {
        const ProcessResult r = RunCompare(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
    }
    // Trouble is still told on the error stream.
    const ProcessResult r = RunCompare({"-s", a, path("missing.bmp")});
    // Status 2 keeps trouble apart from a difference, which is 1. A script that runs quietly
    // depends on that distinction.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "ortlan-compare: " + path("missing.bmp") + ": No such file or directory\n");
}

} // namespace
