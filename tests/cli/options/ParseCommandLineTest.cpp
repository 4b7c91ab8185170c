// The option table and the modes' rules, without running the program: each
// argument list gives a mode with its options, help, the version, or the
// usage error the process tests see.

#include <gtest/gtest.h>

#include <set>

#include "options/CommandLine.h"
#include "options/HelpText.h"
#include "options/OptionTable.h"

namespace {

// One command line and what must come of it: the index of the expected alternative, then either
// the reason or a check of the parsed options.
struct ParseCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and made of
    // letters and digits.
    const char* name;
    std::vector<std::string> args;
    std::size_t mode; // CommandLine's alternative
    // For a usage error the reason; otherwise a check of the options.
    std::string reason;
    // A plain function pointer, which the lambdas below convert to because they capture nothing.
    // It stays null where the alternative alone is the result, as for help and the version.
    void (*check)(const CommandLine&) = nullptr;
    // GoogleTest finds this by argument-dependent lookup and prints a failing case by its name;
    // without it the parameter would be shown as raw bytes.
    friend void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }
};

// These are positions in the CommandLine variant and must follow the order of its alternatives.
// Inserting an alternative anywhere but at the end shifts the ones after it.
constexpr std::size_t kError = 0, kHelp = 1, kVersion = 2, kSingle = 3, kBatch = 4, kMerge = 5, kApprove = 6;

class ParseCommandLineTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, GivesTheModeItsOptionsOrTheReason)
{
    // GoogleTest owns the parameter for as long as the tests run, so a reference is enough.
    const ParseCase& c = GetParam();
    const CommandLine parsed = ParseCommandLine(c.args);
    // A wrong alternative must stop the test here, because std::get in the lines below and in the
    // checks would throw. When an error came back unasked, its reason goes into the message; the
    // condition keeps std::get from being called on another alternative.
    ASSERT_EQ(parsed.index(), c.mode) << (parsed.index() == kError ? std::get<CommandLineError>(parsed).reason : "");
    if (c.mode == kError) {
        EXPECT_EQ(std::get<CommandLineError>(parsed).reason, c.reason);
    }
    // The check gets the whole variant and picks its own alternative, which the assertion above
    // has already confirmed.
    if (c.check != nullptr)
        c.check(parsed);
}

// Several refusals hold two mistakes, to pin which one is reported: "--junit j --shard 1/2 a b" is
// refused for --shard although --junit was typed first. Help ends the parsing, so nothing after -h
// is looked at, but "--luminance 300" before --help is still an error.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseCommandLineTest,
    ::testing::Values(
        ParseCase{"TwoFilesTakeTheDefaults", {"a.bmp", "b.png"}, kSingle, {},
                  [](const CommandLine& c) {
                      const auto& o = std::get<SingleOptions>(c);
                      EXPECT_EQ(o.first, "a.bmp");
                      EXPECT_EQ(o.second, "b.png");
                      // Compared with a default-made CompareSettings instead of written-out
                      // numbers, so changing a default needs no change here.
                      const CompareSettings defaults;
                      EXPECT_EQ(o.comparison.settings.method, defaults.method);
                      EXPECT_EQ(o.comparison.settings.luminance, defaults.luminance);
                      EXPECT_EQ(o.comparison.settings.range, defaults.range);
                      EXPECT_EQ(o.comparison.regions, kDefaultRegions);
                      EXPECT_FALSE(o.comparison.ignorePath || o.comparison.maxUnmatched || o.comparison.minRateHundredths ||
                                   o.comparison.allowSizeChange);
                      EXPECT_FALSE(o.outputs.json || o.outputs.quiet || o.outputs.mapPath || o.outputs.maskedPath);
                  }},
        ParseCase{"EveryValueSpelling",
                  {"--method=neighbourhood", "a", "--luminance", "0", "--range=8", "b", "--ignore", "m.bmp", "--json",
                   "--json-schema=2", "--regions", "0", "--max-unmatched", "9223372036854775807", "--min-rate", "99.5",
                   "--map", "m.png", "--map-style", "three-state", "--masked=k.bmp", "-s"},
                  kSingle, {},
                  [](const CommandLine& c) {
                      // Values come both after "=" and as the next argument, and the files a and b
                      // stand between the options: names are collected in the order typed wherever
                      // they are.
                      const auto& o = std::get<SingleOptions>(c);
                      EXPECT_EQ(o.comparison.settings.method, CompareMethod::Neighbourhood);
                      // Zero is the lowest luminance allowed and must arrive as a given value.
                      EXPECT_EQ(o.comparison.settings.luminance, 0);
                      EXPECT_EQ(o.comparison.settings.range, 8);
                      EXPECT_EQ(o.comparison.ignorePath, "m.bmp");
                      EXPECT_EQ(o.comparison.regions, 0);
                      // The largest 64-bit value has to be parsed without overflowing.
                      EXPECT_EQ(o.comparison.maxUnmatched, INT64_MAX);
                      // Rates are kept as whole hundredths, and a single decimal is tenths: 99.5
                      // becomes 9950, not 9905.
                      EXPECT_EQ(o.comparison.minRateHundredths, 9950);
                      EXPECT_TRUE(o.outputs.json && o.outputs.quiet);
                      EXPECT_EQ(o.outputs.mapPath, "m.png");
                      EXPECT_EQ(o.outputs.mapStyle, MapStyle::ThreeState);
                      EXPECT_EQ(o.outputs.maskedPath, "k.bmp");
                      EXPECT_EQ((std::pair{o.first, o.second}), (std::pair<std::string, std::string>{"a", "b"}));
                  }},
        ParseCase{"RatesInHundredths", {"--min-rate", "7.5", "a", "b"}, kSingle, {},
                  [](const CommandLine& c) { EXPECT_EQ(std::get<SingleOptions>(c).comparison.minRateHundredths, 750); }},
        ParseCase{"DoubleDashEndsTheOptions", {"-s", "--", "-a", "--json"}, kSingle, {},
                  [](const CommandLine& c) {
                      // The -s before the double dash is still an option, while everything after
                      // it is a name, even --json, which must therefore not switch JSON on.
                      const auto& o = std::get<SingleOptions>(c);
                      EXPECT_EQ(o.first, "-a");
                      EXPECT_EQ(o.second, "--json");
                      EXPECT_FALSE(o.outputs.json);
                  }},
        ParseCase{"ALoneDashIsAFile", {"-", "b"}, kSingle, {},
                  [](const CommandLine& c) { EXPECT_EQ(std::get<SingleOptions>(c).first, "-"); }},
        ParseCase{"BatchTakesItsOwnAndTheComparisonOptions",
                  {"-j4", "--shard", "2/3", "--batch", "--junit", "j.xml", "--report=r", "-s", "--method", "tolerant",
                   "--json-schema", "2", "--regions", "3", "e", "a"},
                  kBatch, {},
                  [](const CommandLine& c) {
                      // -j4 and --shard are typed before --batch, so whether an option suits the
                      // mode can only be judged once all arguments are read.
                      const auto& o = std::get<BatchOptions>(c);
                      EXPECT_EQ(o.expected, "e");
                      EXPECT_EQ(o.actual, "a");
                      EXPECT_EQ(o.jobs, 4);
                      // The share 2/3 is split at the slash, the index first and counted from 1.
                      EXPECT_EQ(o.shard.index, 2);
                      EXPECT_EQ(o.shard.count, 3);
                      EXPECT_EQ(o.outputs.junitPath, "j.xml");
                      EXPECT_EQ(o.outputs.reportPath, "r");
                      EXPECT_TRUE(o.outputs.quiet);
                      EXPECT_EQ(o.comparison.settings.method, CompareMethod::Tolerant);
                      EXPECT_EQ(o.comparison.regions, 3);
                  }},
        ParseCase{"SizeChangesAllowedForEveryPair", {"--batch", "--allow-size-change", "e", "a"}, kBatch, {},
                  [](const CommandLine& c) { EXPECT_TRUE(std::get<BatchOptions>(c).comparison.allowSizeChange); }},
        ParseCase{"SizeChangesAllowedForOnePair", {"a", "b", "--allow-size-change"}, kSingle, {},
                  [](const CommandLine& c) { EXPECT_TRUE(std::get<SingleOptions>(c).comparison.allowSizeChange); }},
        ParseCase{"MergeRefusesSizeChanges", {"--merge", "--allow-size-change", "s"}, kError,
                  "--allow-size-change cannot be used with --merge: the shards have compared already"},
        ParseCase{"JobsSpelledEveryWay", {"--batch", "-j=7", "e", "a"}, kBatch, {},
                  [](const CommandLine& c) { EXPECT_EQ(std::get<BatchOptions>(c).jobs, 7); }},
        ParseCase{"BatchDefaults", {"--batch", "e", "a"}, kBatch, {},
                  [](const CommandLine& c) {
                      const auto& o = std::get<BatchOptions>(c);
                      // Zero stands for no -j given. It cannot be typed, as the option takes 1 to
                      // 1024.
                      EXPECT_EQ(o.jobs, 0);
                      // The default share is 1 of 1, so a run without --shard needs no case of its
                      // own.
                      EXPECT_EQ(o.shard.index, 1);
                      EXPECT_EQ(o.shard.count, 1);
                      EXPECT_FALSE(o.outputs.junitPath || o.outputs.reportPath || o.outputs.quiet);
                  }},
        ParseCase{"MergeTakesShardsAndOutputs", {"x.jsonl", "--merge", "--json", "-s", "--junit", "j", "y"}, kMerge, {},
                  [](const CommandLine& c) {
                      const auto& o = std::get<MergeOptions>(c);
                      // Names before and after the options are all shards; "j" is not among them
                      // because --junit takes it as its value.
                      EXPECT_EQ(o.shards, (std::vector<std::string>{"x.jsonl", "y"}));
                      EXPECT_EQ(o.outputs.junitPath, "j");
                      EXPECT_TRUE(o.outputs.quiet);
                  }},
        ParseCase{"HelpEndsTheParsing", {"-h", "--no-such", "--luminance", "300"}, kHelp, {}},
        ParseCase{"HelpAfterAMode", {"--batch", "--help"}, kHelp, {}},
        ParseCase{"Version", {"a", "--version", "b", "c"}, kVersion, {}},
        ParseCase{"AnErrorBeforeHelpWins", {"--luminance", "300", "--help"}, kError,
                  "option --luminance needs a whole number from 0 to 255, not '300'"},
        ParseCase{"UnknownOptionAsTyped", {"--colour=red", "a", "b"}, kError, "unknown option --colour=red"},
        ParseCase{"AFlagsLetterTakesNoValueAfterIt", {"-s5", "a", "b"}, kError, "unknown option -s5"},
        ParseCase{"FlagWithValue", {"-s=1", "a", "b"}, kError, "option --quiet takes no value"},
        ParseCase{"ShortAndLongAreOneOption", {"--batch", "--jobs", "2", "-j3", "e", "a"}, kError,
                  "option --jobs given more than once"},
        ParseCase{"ValueMissing", {"--batch", "e", "a", "-j"}, kError, "option --jobs needs a value"},
        ParseCase{"ValueErrorsNameTheShortJobs", {"--batch", "-jx", "e", "a"}, kError,
                  "option -j needs a whole number from 1 to 1024, not 'x'"},
        ParseCase{"ChoiceListed", {"--map-style", "bold", "a", "b"}, kError,
                  "unknown map style 'bold' (plain or three-state)"},
        ParseCase{"ShareWithoutSlash", {"--batch", "--shard", "2", "e", "a"}, kError,
                  "option --shard needs K/N, this machine's share K of N, 1 <= K <= N, not '2'"},
        ParseCase{"ShareBeyondItsCount", {"--batch", "--shard", "4/3", "e", "a"}, kError,
                  "option --shard needs K/N, this machine's share K of N, 1 <= K <= N, not '4/3'"},
        ParseCase{"EmptyFileName", {"--batch", "--report=", "e", "a"}, kError, "option --report needs a file name"},
        ParseCase{"TwoModes", {"--merge", "--batch", "e", "a"}, kError, "--batch and --merge cannot be used together"},
        ParseCase{"AModeTwice", {"--batch", "--batch", "e", "a"}, kError, "option --batch given more than once"},
        ParseCase{"ABatchOptionAloneBeforeTheFiles", {"--shard", "1/2", "a"}, kError, "--shard needs --batch"},
        ParseCase{"ShortJobsAlone", {"-j2", "a", "b"}, kError, "-j needs --batch"},
        ParseCase{"AnOutputOfTheFolders", {"--report", "r", "a", "b"}, kError, "--report needs --batch or --merge"},
        ParseCase{"SingleRefusalsInTableOrder", {"--junit", "j", "--shard", "1/2", "a", "b"}, kError,
                  "--shard needs --batch"},
        ParseCase{"BatchFoldersFirst", {"--batch", "--map", "m.png", "e"}, kError,
                  "--batch needs two folders: EXPECTED_DIR ACTUAL_DIR"},
        ParseCase{"BatchRefusesPictures", {"--batch", "--masked", "m.png", "e", "a"}, kError,
                  "--masked cannot be used with --batch (--report writes the pictures)"},
        ParseCase{"BatchPrintsSchemaTwo", {"--batch", "--json-schema", "1", "e", "a"}, kError,
                  "--batch prints JSON schema 2 only"},
        ParseCase{"MergeNeedsShards", {"--merge", "-s"}, kError,
                  "--merge needs the results of the shards (JSON Lines files or report folders)"},
        ParseCase{"MergeRefusesComparing", {"--merge", "--shard", "1/2", "--range", "2", "s"}, kError,
                  "--range cannot be used with --merge: the shards have compared already"},
        ParseCase{"MergeNamesTheShortJobs", {"--merge", "-j", "2", "s"}, kError,
                  "-j cannot be used with --merge: the shards have compared already"},
        ParseCase{"SameOutputTwice", {"--map", "o.png", "--masked", "o.png", "a", "b"}, kError,
                  "--map and --masked name the same file"},
        ParseCase{"RegionsNeedSchemaTwo", {"--json", "--json-schema", "1", "--regions", "2", "a", "b"}, kError,
                  "--regions needs --json with schema 2"},
        ParseCase{"TooManyFiles", {"a", "b", "c"}, kError, "too many file names (c)"},
        ParseCase{"TooManyFolders", {"--batch", "e", "a", "x"}, kError, "too many folders (x)"},
        ParseCase{"ApproveTakesItsNamesAndChoices",
                  {"r", "--only", "x/*", "--approve", "e", "--only=y.png", "--dry-run", "a", "--approve-missing", "-s"},
                  kApprove, {},
                  [](const CommandLine& c) {
                      const auto& o = std::get<ApproveOptions>(c);
                      EXPECT_EQ((std::vector<std::string>{o.results, o.expected, o.actual}),
                                (std::vector<std::string>{"r", "e", "a"}));
                      // --only may be repeated, and its patterns keep the order in which they were
                      // typed, whichever spelling gave them.
                      EXPECT_EQ(o.choices.only, (std::vector<std::string>{"x/*", "y.png"}));
                      EXPECT_TRUE(o.choices.dryRun && o.choices.approveMissing && o.quiet);
                  }},
        ParseCase{"ApproveDefaults", {"--approve", "r", "e", "a"}, kApprove, {},
                  [](const CommandLine& c) {
                      const auto& o = std::get<ApproveOptions>(c);
                      EXPECT_TRUE(o.choices.only.empty());
                      EXPECT_FALSE(o.choices.dryRun || o.choices.approveMissing || o.quiet);
                  }},
        ParseCase{"ApproveNeedsThreeNames", {"--approve", "r", "e"}, kError,
                  "--approve needs RESULTS EXPECTED_DIR ACTUAL_DIR"},
        ParseCase{"ApproveTooManyNames", {"--approve", "r", "e", "a", "x"}, kError, "too many names (x)"},
        ParseCase{"ApproveRefusesComparing", {"--approve", "--method", "tolerant", "r", "e", "a"}, kError,
                  "--method cannot be used with --approve: it takes the results of an earlier run"},
        ParseCase{"ApproveRefusesJson", {"--approve", "--json", "r", "e", "a"}, kError,
                  "--json cannot be used with --approve: it takes the results of an earlier run"},
        ParseCase{"ApproveAndMerge", {"--approve", "--merge", "r", "e", "a"}, kError,
                  "--merge and --approve cannot be used together"},
        ParseCase{"OnlyNeedsApprove", {"--only", "x", "a", "b"}, kError, "--only needs --approve"},
        ParseCase{"EmptyPattern", {"--approve", "--only=", "r", "e", "a"}, kError, "option --only needs a pattern"}),
    [](const auto& info) { return std::string(info.param.name); });

// A row that may be given more than once hands each value to its store in
// turn, and the modes' rules see it; any other is refused the second time.
TEST(OptionTableTest, RepeatableRowsTakeEveryValue)
{
    // A small table of its own, so the parser's handling of rows is tested apart from the
    // program's real options. --once leaves out .repeatable, which makes it the row that is
    // refused the second time.
    static constexpr OptionRow kRows[] = {
        {.name = "--only",
         .kind = ValueKind::FileName,
         .modes = Mode::Batch,
         .repeatable = true,
         .store = [](GivenOptions& o, const OptionValue& v) {
             // Each value is appended in brackets to what is there, so a single string shows how
             // often the store ran and in what order. The field is borrowed for this; no file is
             // meant.
             o.comparison.ignorePath = o.comparison.ignorePath.value_or("") + "[" + std::get<std::string>(v) + "]";
         },
         .valueName = "GLOB",
         .help = "only these"},
        {.name = "--once", .store = [](GivenOptions& o, const OptionValue&) { o.suite.quiet = true; }, .help = "once"},
        {.name = "--batch", .effect = Effect::SelectMode, .selects = Mode::Batch, .help = "folders"},
    };
    // --only comes twice before --batch and in both spellings. Its values a* and b? give
    // "[a*][b?]", which leaves x and y as the two folders.
    const CommandLine repeated = ParseCommandLineWith(kRows, {"--only", "a*", "x", "--only=b?", "--batch", "y", "--once"});
    ASSERT_TRUE(std::holds_alternative<BatchOptions>(repeated));
    EXPECT_EQ(std::get<BatchOptions>(repeated).comparison.ignorePath, "[a*][b?]");
    EXPECT_TRUE(std::get<BatchOptions>(repeated).outputs.quiet);
    // The second case shows that a repeatable row still obeys its modes: the repetition is fine,
    // the missing --batch is not. The third shows that only the rows handed in are known, since
    // --json is in the program's own table but not in this one.
    const struct {
        std::vector<std::string> args;
        std::string reason;
    } refused[] = {
        {{"--once", "x", "--once", "y"}, "option --once given more than once"},
        {{"--only", "a", "--only", "b", "x", "y"}, "--only needs --batch"},
        {{"--json", "x", "y"}, "unknown option --json"},
    };
    for (const auto& c : refused) {
        const CommandLine parsed = ParseCommandLineWith(kRows, c.args);
        // Stops before std::get, which would throw on any other alternative.
        ASSERT_TRUE(std::holds_alternative<CommandLineError>(parsed)) << c.reason;
        EXPECT_EQ(std::get<CommandLineError>(parsed).reason, c.reason);
    }
}

// What adding a row must get right for the parser and the help to work.
TEST(OptionTableTest, EveryRowIsWhole)
{
    // Long and short names share one set, so no name can belong to two rows.
    std::set<std::string> names;
    for (const OptionRow& row : OptionTable()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(std::string(row.name).rfind("--", 0), 0u);
        EXPECT_TRUE(names.insert(row.name).second);
        if (row.shortName != nullptr) {
            EXPECT_TRUE(names.insert(row.shortName).second);
            // A short name is a dash and one other character, such as -j. A second dash is ruled
            // out because "--" ends the options.
            EXPECT_TRUE(std::string(row.shortName).size() == 2 && row.shortName[0] == '-' && row.shortName[1] != '-');
        }
        // Addresses are compared, so the lookup must give this very row and not one that merely
        // looks like it.
        EXPECT_EQ(FindOption(row.name), &row);
        // A row that stores needs a function to do it, and a row with another effect, such as
        // choosing a mode, must not have one.
        EXPECT_EQ(row.effect == Effect::Store, row.store != nullptr);
        // A row has a value name for the help exactly when it takes a value.
        EXPECT_EQ(row.kind == ValueKind::None, row.valueName == nullptr);
        // A choice needs both its list and the noun for the error, as in "unknown map style
        // 'bold'". Other rows must not have the two together.
        EXPECT_EQ(row.kind == ValueKind::Choice, !row.choices.empty() && row.choiceNoun != nullptr);
        if (row.effect == Effect::SelectMode) {
            // The modes' messages name a mode by this option, so it must lead back to the row that
            // selects it.
            EXPECT_STREQ(ModeOption(row.selects), row.name);
        }
        // A row without a mode would be an option that no command line could use.
        EXPECT_TRUE(row.modes.has(Mode::Single) || row.modes.has(Mode::Batch) || row.modes.has(Mode::Merge) ||
                    row.modes.has(Mode::Approve));
        EXPECT_NE(row.help[0], '\0');
    }
}

// Each option's help starts at the same column after its names, every line
// of it too, and the help holds every option.
TEST(OptionTableTest, HelpListsEveryOptionInOneColumn)
{
    const std::string help = HelpText();
    for (const OptionRow& row : OptionTable()) {
        SCOPED_TRACE(row.name);
        const std::string lines = OptionHelpLines(row.section);
        // The long name and, if there is one, the value's name, as they stand in the help.
        const std::string names = std::string(row.name) + (row.valueName ? std::string(" ") + row.valueName : "");
        // The space after the names keeps --json from being found in --json-schema. Names that
        // fill their line are followed by a newline instead, which the second search covers.
        std::size_t at = lines.find(names + " ");
        if (at == std::string::npos)
            at = lines.find(names + "\n");
        ASSERT_NE(at, std::string::npos);
        // On the first line rfind finds nothing, and npos + 1 wraps round to 0, the start of the
        // text.
        const std::size_t lineStart = lines.rfind('\n', at) + 1;
        // Only the first line of the row's help is searched for, since the lines after it are
        // indented in the output. Without a newline substr takes the whole text.
        const std::string helpStart = std::string(row.help).substr(0, std::string(row.help).find('\n'));
        const std::size_t firstHelp = lines.find(helpStart, lineStart);
        ASSERT_NE(firstHelp, std::string::npos) << "the first line of its help follows its names";
        // Names that reach the column stand alone, the help on the next line.
        const std::size_t helpLine = lines.rfind('\n', firstHelp) + 1;
        EXPECT_EQ(firstHelp - helpLine, 21u);
        // Names starting in column 2 with 18 characters end at column 20 and leave room for one
        // space before the help. With 19 they reach 21, so the help moves to the next line.
        const bool namesAlone = at + names.size() - lineStart >= 21;
        EXPECT_EQ(helpLine, namesAlone ? lines.find('\n', at) + 1 : lineStart);
        // The start of the option's line must also be found in the full help, so a section left
        // out of it is noticed.
        EXPECT_NE(help.find(lines.substr(lineStart, 40)), std::string::npos);
    }
    // Every line of the three sections is checked here, including the continuation lines that the
    // loop above does not reach. The steps go from newline to newline, so a section has to end in
    // one: otherwise npos + 1 would be 0 and the loop would start over.
    for (const std::string& section : {OptionHelpLines(HelpSection::Comparing), OptionHelpLines(HelpSection::Folders),
                                       OptionHelpLines(HelpSection::Approving)})
        for (std::size_t line = 0; line < section.size(); line = section.find('\n', line) + 1) {
            const std::size_t end = section.find('\n', line);
            // A line counts as names alone if it starts with an option, is at least 21 characters
            // long and has no space after its indent. When there is no further space at all, find
            // gives npos, which is also greater than end.
            const bool namesAlone = end - line >= 21 && section.compare(line, 4, "  --") == 0 &&
                                    section.find(' ', line + 2) > end;
            // Any other line needs its text to start exactly in column 21, with a space in column
            // 20 before it.
            EXPECT_TRUE(section.compare(line, 2, "  ") == 0 &&
                        (namesAlone || (section[line + 21] != ' ' && section[line + 20] == ' ')))
                << section.substr(line, end - line);
        }
}

} // namespace
