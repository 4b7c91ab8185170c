/*
 * Keeps the options as constant rows and answers lookups over them. A row is found by its long or
 * short name, its kind decides how the text of its value is parsed, and its store function then
 * writes the parsed value into GivenOptions. The kind and the store function must agree, because
 * the store function reads one fixed alternative of the OptionValue variant. The help is laid out
 * from the same rows, in table order within each section. The name lists serve in both directions:
 * they turn an argument into an enumerator and, for methods and metrics, an enumerator back into
 * its name.
 */
#include "options/OptionTable.h"

#include <algorithm>

namespace {

// The enumerators are kept as int because Choice is shared by several enums; the row's store
// function casts back. The order here is also the order in the error for an unknown name: "exact,
// tolerant, neighbourhood or perceptual".
constexpr Choice kMethods[] = {
    {"exact", static_cast<int>(CompareMethod::Exact)},
    {"tolerant", static_cast<int>(CompareMethod::Tolerant)},
    {"neighbourhood", static_cast<int>(CompareMethod::Neighbourhood)},
    {"perceptual", static_cast<int>(CompareMethod::Perceptual)},
};

// Read by the --metric row and, in the other direction, by MetricName, so renaming an entry
// changes both what is accepted and what is given back.
constexpr Choice kMetrics[] = {
    {"oklab", static_cast<int>(perceptual::Metric::Oklab)},
    {"yiq", static_cast<int>(perceptual::Metric::Yiq)},
};

// The names --map-style accepts; an unknown one is refused with "(plain or three-state)".
constexpr Choice kMapStyles[] = {
    {"plain", static_cast<int>(MapStyle::Plain)},
    {"three-state", static_cast<int>(MapStyle::ThreeState)},
};

// For rows of kind Integer, Choice or Threshold, whose parsed value is an int. std::get does not
// convert: with another alternative in the variant it throws std::bad_variant_access.
int asInt(const OptionValue& value)
{
    return std::get<int>(value);
}

// For rows of kind PixelCount or Percentage. int and int64_t are separate alternatives of the
// variant, so a row that changes its kind between the two groups must change its accessor too.
int64_t asInt64(const OptionValue& value)
{
    return std::get<int64_t>(value);
}

// For rows of kind FileName or Pattern. The reference points into `value` and lasts no longer than
// it does.
const std::string& asText(const OptionValue& value)
{
    return std::get<std::string>(value);
}

// In the order of the help; the modes' rules name the first option of this
// order that a mode refuses.
constexpr OptionRow kOptions[] = {
    {.name = "--method",
     .kind = ValueKind::Choice,
     .choices = kMethods,
     .choiceNoun = "method",
     .modes = kComparingModes,
     .store = [](GivenOptions& o, const OptionValue& v) {
         // The cast gives back a real enumerator because the int can only come from an entry of
         // kMethods, this row's choices.
         o.comparison.settings.method = static_cast<CompareMethod>(asInt(v));
     },
     .valueName = "METHOD",
     .help = "exact (default): every channel equal;\n"
             "tolerant: every channel within the luminance threshold;\n"
             "neighbourhood: like tolerant, against the first image's pixel\n"
             "at the same place or one of its neighbours within the range;\n"
             "perceptual: each pixel's colour difference as people see it,\n"
             "0 for equal to 1 for black against white, within --threshold,\n"
             "and pixels on anti-aliased edges (a shape drawn again a\n"
             "fraction of a pixel away) not counted; the counts are\n"
             "pixelmatch's (8.0.0 with --metric oklab, 7.2.0 with yiq)"},
    {.name = "--luminance",
     .kind = ValueKind::Integer,
     .low = 0,
     .high = 255,
     .modes = kComparingModes,
     .methods = ForMethods::NotPerceptual,
     .store = [](GivenOptions& o, const OptionValue& v) { o.comparison.settings.luminance = asInt(v); },
     .valueName = "N",
     .help = "per-channel tolerance, 0 to 255 (default 10)"},
    {.name = "--range",
     .kind = ValueKind::Integer,
     .low = 0,
     .high = 8,
     .modes = kComparingModes,
     .methods = ForMethods::NotPerceptual,
     .store = [](GivenOptions& o, const OptionValue& v) { o.comparison.settings.range = asInt(v); },
     .valueName = "N",
     .help = "neighbourhood radius, 0 to 8 (default 1; 1 to 8 all mean one pixel)"},
    {.name = "--metric",
     .kind = ValueKind::Choice,
     .choices = kMetrics,
     .choiceNoun = "metric",
     .modes = kComparingModes,
     .methods = ForMethods::Perceptual,
     .store = [](GivenOptions& o, const OptionValue& v) {
         // As for --method, the int is one of the values in kMetrics.
         o.comparison.settings.perceptual.metric = static_cast<perceptual::Metric>(asInt(v));
     },
     .valueName = "METRIC",
     .help = "the perceptual method's colour difference: oklab (default),\n"
             "the OKLab HyAB distance, as pixelmatch 8.0.0 computes it; or\n"
             "yiq, the YIQ distance, as pixelmatch 7.2.0 (which most test\n"
             "runners embed) computes it. Each lays a semi-transparent pixel\n"
             "over its release's fixed pattern of two greys before comparing"},
    {.name = "--threshold",
     .kind = ValueKind::Threshold,
     .modes = kComparingModes,
     .methods = ForMethods::Perceptual,
     .store = [](GivenOptions& o, const OptionValue& v) { o.comparison.settings.perceptual.threshold = asInt(v); },
     .valueName = "T",
     .help = "the perceptual method's threshold, 0 to 1 with at most three\n"
             "decimals (default 0.1): a pixel whose difference is above T\n"
             "is unmatched (0: every difference counts)"},
    {.name = "--count-antialiased",
     .modes = kComparingModes,
     .methods = ForMethods::Perceptual,
     .store = [](GivenOptions& o, const OptionValue&) { o.comparison.settings.perceptual.countAntialiased = true; },
     .help = "count the pixels of anti-aliased edges as unmatched too\n"
             "(pixelmatch's includeAA: true); without it they match, and\n"
             "the JSON's \"antialiased\" says how many there were"},
    {.name = "--map",
     .kind = ValueKind::FileName,
     .modes = Mode::Single,
     .store = [](GivenOptions& o, const OptionValue& v) { o.pair.mapPath = asText(v); },
     .valueName = "OUT",
     .help = "also write the comparison map: white where a pixel matched,\n"
             "black where it did not; a PNG file when OUT ends in .png (any\n"
             "case), a 24-bit BMP file otherwise (a BMP holds at most 4 GiB:\n"
             "a larger one is refused before anything is compared)"},
    {.name = "--map-style",
     .kind = ValueKind::Choice,
     .choices = kMapStyles,
     .choiceNoun = "map style",
     .modes = Mode::Single,
     .store = [](GivenOptions& o, const OptionValue& v) { o.pair.mapStyle = static_cast<MapStyle>(asInt(v)); },
     .valueName = "STYLE",
     .help = "how --map shows it: plain (default, as above) or three-state:\n"
             "white where the two pixels are equal, orange RGB(230,159,0)\n"
             "where they matched only through the tolerance or a neighbour\n"
             "(perceptual: below the threshold, or on an anti-aliased edge),\n"
             "black where they did not match; orange and the blue below stay\n"
             "distinct from each other and from white and black for readers\n"
             "with any common colour-vision deficiency"},
    {.name = "--masked",
     .kind = ValueKind::FileName,
     .modes = Mode::Single,
     .store = [](GivenOptions& o, const OptionValue& v) { o.pair.maskedPath = asText(v); },
     .valueName = "OUT",
     .help = "also write the first image with every unmatched pixel grey;\n"
             "PNG or BMP as for --map (a PNG keeps the first image's alpha)"},
    {.name = "--ignore",
     .kind = ValueKind::FileName,
     .modes = kComparingModes,
     .store = [](GivenOptions& o, const OptionValue& v) { o.comparison.ignorePath = asText(v); },
     .valueName = "MASK.bmp",
     .help = "leave out the pixels where MASK.bmp, a 24-bit BMP at least as\n"
             "large as the compared area and aligned with it at the top-left\n"
             "corner, is black (0,0,0): they count as neither matched nor\n"
             "unmatched, the total leaves them out, the report gains an eighth\n"
             "line (除外ピクセル数 = N), the map shows them blue RGB(0,114,178)\n"
             "and the masked picture as in the first image"},
    {.name = "--ignore-region",
     .kind = ValueKind::Rectangle,
     .modes = kComparingModes,
     .repeatable = true,
     .store = [](GivenOptions& o, const OptionValue& v) {
         // Appends where the other comparison options assign: the row is repeatable, and an
         // assignment would keep only the last rectangle.
         o.comparison.ignoreRegions.push_back(std::get<IgnoreRegion>(v));
     },
     .valueName = "R",
     .help = "R is X,Y,W,H: leave out the W x H pixels from (X, Y), in the\n"
             "compared area's pixels from its top-left corner, as --ignore\n"
             "leaves out its black pixels (the same count, line and blue);\n"
             "repeatable, and with --ignore too; a rectangle not wholly\n"
             "inside the area is trouble (exit 2)"},
    // --batch and --merge print JSON Lines whatever; they take --json too.
    {.name = "--json",
     .modes = kResultModes,
     .store = [](GivenOptions& o, const OptionValue&) { o.pair.json = true; },
     .help = "print one JSON object instead of the report"},
    {.name = "--json-schema",
     .kind = ValueKind::Integer,
     .low = 1,
     .high = kLatestJsonSchema,
     .modes = kComparingModes,
     .store = [](GivenOptions& o, const OptionValue& v) { o.pair.jsonSchema = asInt(v); },
     .valueName = "N",
     .help = "the JSON layout: 2 (default) or 1, as earlier versions printed it"},
    {.name = "--regions",
     .kind = ValueKind::Integer,
     .low = 0,
     .high = kMostRegions,
     .modes = kComparingModes,
     .store = [](GivenOptions& o, const OptionValue& v) { o.comparison.regions = asInt(v); },
     .valueName = "K",
     .help = "how many of the largest regions the JSON lists, 0 to 10000\n"
             "(default 10)"},
    {.name = "--max-unmatched",
     .kind = ValueKind::PixelCount,
     .modes = kComparingModes,
     .store = [](GivenOptions& o, const OptionValue& v) { o.comparison.maxUnmatched = asInt64(v); },
     .valueName = "N",
     .help = "pass limit: at most N unmatched pixels"},
    {.name = "--min-rate",
     .kind = ValueKind::Percentage,
     .modes = kComparingModes,
     .store = [](GivenOptions& o, const OptionValue& v) { o.comparison.minRateHundredths = asInt64(v); },
     .valueName = "P",
     .help = "pass limit: a match rate (cut as the report cuts it) of at least\n"
             "P percent, 0 to 100 with at most two decimals (99.5, 99.95)"},
    {.name = "--allow-size-change",
     .modes = kComparingModes,
     .store = [](GivenOptions& o, const OptionValue&) { o.comparison.allowSizeChange = true; },
     .help = "judge two images of different sizes by their shared area\n"
             "alone; without it they differ (exit 1) whatever that area\n"
             "holds, and neither pass limit lets them pass"},
    {.name = "--quiet",
     .shortName = "-s",
     .store = [](GivenOptions& o, const OptionValue&) { o.pair.quiet = o.suite.quiet = true; },
     .help = "print nothing on standard output"},
    {.name = "--help", .shortName = "-h", .effect = Effect::Help, .help = "print this help and exit"},
    {.name = "--version",
     .effect = Effect::Version,
     .helpUnderLongNames = true,
     .help = "print the version and exit"},

    {.name = "--batch",
     .effect = Effect::SelectMode,
     .selects = Mode::Batch,
     .section = HelpSection::Folders,
     .help = "compare two folders: EXPECTED_DIR and ACTUAL_DIR are walked,\n"
             "subfolders too, and their pictures (names ending in .bmp or\n"
             ".png, any case) paired by relative path; every comparison\n"
             "option applies to each pair. A picture only in EXPECTED_DIR\n"
             "is \"missing\", one only in ACTUAL_DIR \"new\"; other files are\n"
             "skipped and counted, and so are folders holding a report's\n"
             "marker (.ortlan-report): a report is never compared"},
    {.name = "--jobs",
     .shortName = "-j",
     .label = "-j",
     .kind = ValueKind::Integer,
     .low = 1,
     .high = kMostJobs,
     .modes = Mode::Batch,
     .store = [](GivenOptions& o, const OptionValue& v) { o.jobs = asInt(v); },
     .section = HelpSection::Folders,
     .valueName = "N",
     .help = "compare N pairs at once, 1 to 1024 (default: one per\n"
             "processor); memory stays within N times one comparison's"},
    {.name = "--shard",
     .kind = ValueKind::Share,
     .high = kMostShards,
     .modes = Mode::Batch,
     .store = [](GivenOptions& o, const OptionValue& v) { o.shard = std::get<Shard>(v); },
     .section = HelpSection::Folders,
     .valueName = "K/N",
     .help = "take only the entries whose index in the sorted list is K-1\n"
             "modulo N, so that N machines share one suite, nothing shared;\n"
             "the output begins with the shard's record, for --merge"},
    {.name = "--junit",
     .kind = ValueKind::FileName,
     .modes = Modes(Mode::Batch) | Mode::Merge,
     .store = [](GivenOptions& o, const OptionValue& v) { o.suite.junitPath = asText(v); },
     .section = HelpSection::Folders,
     .valueName = "FILE",
     .help = "also write a JUnit XML file: one test case per entry, its\n"
             "class the entry's folder, its name the file's; a failure for\n"
             "an entry that differs, is missing or is new (its status as\n"
             "the type), an error for one that could not be compared"},
    {.name = "--report",
     .kind = ValueKind::FileName,
     .modes = Modes(Mode::Batch) | Mode::Merge,
     .store = [](GivenOptions& o, const OptionValue& v) { o.suite.reportPath = asText(v); },
     .section = HelpSection::Folders,
     .valueName = "DIR",
     .help = "also write a static HTML report into DIR/index.html: a\n"
             "summary; a table sortable by path, status, unmatched count\n"
             "and rate, with a switch to the failures only; for each\n"
             "differing pair thumbnails of the first image (which flips to\n"
             "the second in place), the second, the three-state map and\n"
             "the masked picture, for a missing or new entry its one\n"
             "picture, each linking to its full-size file (the masked one\n"
             "an SVG laying the grey over the first image); and a viewer\n"
             "of each entry full size (below). It opens from the file\n"
             "system or over HTTP, with nothing from the network; without\n"
             "script all but the viewer works. DIR is written under a\n"
             "temporary name beside it (.DIR.ortlan-report-XXXXXX) and\n"
             "renamed; an earlier report there is replaced, any other\n"
             "folder that is not empty is left alone (exit 2). Such\n"
             "temporary folders left by killed runs (and only those: their\n"
             "run gone) are removed"},
    {.name = "--merge",
     .effect = Effect::SelectMode,
     .selects = Mode::Merge,
     .section = HelpSection::Folders,
     .help = "combine the results of shards into one output, one --junit\n"
             "file and one --report: each SHARD is the JSON Lines a shard\n"
             "printed, or the report folder it wrote (which holds them as\n"
             "results.jsonl, and whose pictures come along). Refused\n"
             "(exit 2), naming what is missing, given twice or of another\n"
             "run, unless shards 1..N of one run are all there once, with\n"
             "the same options over the same list of entries"},

    {.name = "--approve",
     .effect = Effect::SelectMode,
     .selects = Mode::Approve,
     .section = HelpSection::Approving,
     .help = "take the changes a --batch run found as the new expected\n"
             "pictures: RESULTS is its --report folder or its JSON Lines; for\n"
             "every \"differ\" and \"new\" entry the actual file is copied over\n"
             "the expected one (written under a temporary name and renamed,\n"
             "its permissions kept); one line per file changed, a summary on\n"
             "standard error"},
    {.name = "--only",
     .kind = ValueKind::Pattern,
     .modes = Mode::Approve,
     .repeatable = true,
     .store = [](GivenOptions& o, const OptionValue& v) { o.approve.only.push_back(asText(v)); },
     .section = HelpSection::Approving,
     .valueName = "GLOB",
     .help = "approve only the entries whose relative path matches GLOB ('*'\n"
             "and '?' match any characters, '/' included; '[...]' a set;\n"
             "'\\' makes the next character plain); may be given again"},
    {.name = "--dry-run",
     .modes = Mode::Approve,
     .store = [](GivenOptions& o, const OptionValue&) { o.approve.dryRun = true; },
     .section = HelpSection::Approving,
     .help = "say what it would change, change nothing"},
    {.name = "--approve-missing",
     .modes = Mode::Approve,
     .store = [](GivenOptions& o, const OptionValue&) { o.approve.approveMissing = true; },
     .section = HelpSection::Approving,
     .help = "also remove the expected file of every \"missing\" entry"},
};

// Mode::Single has no row, since no option selects it. Each refusal is put directly after the
// option's name and so brings its own space or colon: "--jobs cannot be used with --merge: the
// shards have compared already".
constexpr ModeRow kModes[] = {
    {Mode::Batch, "--batch", " (--report writes the pictures)"},
    {Mode::Merge, "--merge", ": the shards have compared already"},
    {Mode::Approve, "--approve", ": it takes the results of an earlier run"},
};

// The help's column of option names is this wide, after two spaces.
constexpr std::size_t kHelpNameWidth = 19;

// Builds the left column's text for one option: "-j, --jobs N" with a short name and a value,
// "--luminance N" without a short name, "    --version" for a row that asks for the indent.
std::string helpHeading(const OptionRow& row)
{
    // The four blanks are as wide as "-h, ", which puts --version right under --help. A short name
    // takes precedence over the indent.
    std::string heading = row.shortName != nullptr ? std::string(row.shortName) + ", "
                          : row.helpUnderLongNames ? "    "
                                                   : "";
    heading += row.name;
    // Flags have no value name, and their heading ends with the option's name.
    if (row.valueName != nullptr)
        heading += std::string(" ") + row.valueName;
    return heading;
}

} // namespace

// The span refers to an array with static storage, so it and pointers to its rows stay valid for
// the whole run.
std::span<const OptionRow> OptionTable()
{
    return kOptions;
}

// Like OptionTable, a view of static data that callers may keep.
std::span<const ModeRow> ModeTable()
{
    return kModes;
}

// Compares whole names, letter case included, and returns the first row that fits. An argument
// that carries its value, such as "--jobs=4" or "-j4", matches no row until the name has been cut
// out of it. The returned pointer lives as long as the array behind `table`.
const OptionRow* FindOption(std::string_view name, std::span<const OptionRow> table)
{
    // The null test has to come before the comparison with the short name: most rows have none,
    // and comparing a string_view with a null pointer is undefined.
    for (const OptionRow& row : table)
        if (name == row.name || (row.shortName != nullptr && name == row.shortName))
            return &row;
    return nullptr;
}

// Goes from the mode back to the option's spelling, for messages that name it.
const char* ModeOption(Mode mode)
{
    for (const ModeRow& row : kModes)
        if (row.mode == mode)
            return row.option;
    // Reached for Mode::Single, so a caller must test the result before building a string from it.
    return nullptr;
}

// Reverses the lookup that parses --method, so the name returned is one the option accepts.
const char* MethodName(CompareMethod method)
{
    for (const Choice& choice : kMethods)
        if (choice.value == static_cast<int>(method))
            return choice.name;
    // An enumerator without an entry in kMethods ends here; the result is never null and can be
    // printed as it is.
    return "?";
}

// The counterpart of MethodName for --metric, reading kMetrics.
const char* MetricName(perceptual::Metric metric)
{
    for (const Choice& choice : kMetrics)
        if (choice.value == static_cast<int>(metric))
            return choice.name;
    // As in MethodName, a printable stand-by for a metric that kMetrics does not list.
    return "?";
}

// Writes a stored threshold as the shortest decimal that --threshold would read back to the same
// number: 100 gives "0.1", 50 gives "0.05" and 1000 gives "1". It expects 0 or more, as the parser
// stores it; a negative remainder would upset the digits below.
std::string ThresholdText(int32_t thousandths)
{
    std::string text = std::to_string(thousandths / perceptual::kThresholdSteps);
    // Adding a full 1000 puts a 1 in front, which makes to_string keep the zeros after the point:
    // 50 becomes "1050", and without its first digit "050". Plain "50" would read as 0.5.
    std::string fraction = std::to_string(thousandths % perceptual::kThresholdSteps + perceptual::kThresholdSteps);
    fraction.erase(0, 1); // the three digits, leading zeros kept
    // Trims "050" to "05" and "000" to nothing. The empty test must come first, as back() on an
    // empty string is undefined.
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    // A whole number gets no point: 1000 thousandths print as "1", not "1.".
    return fraction.empty() ? text : text + "." + fraction;
}

// Each line starts with two spaces and a column of kHelpNameWidth characters, which holds the
// heading on an option's first line and blanks on the lines after it, so the help texts align. A
// section without rows gives an empty string.
std::string OptionHelpLines(HelpSection section)
{
    std::string lines;
    // Walks the built-in table, not one passed in, so rows given to FindOption by a caller do not
    // show up here.
    for (const OptionRow& row : kOptions) {
        if (row.section != section)
            continue;
        std::string heading = helpHeading(row);
        // Names too long for the column stand on a line of their own.
        const bool ownLine = heading.size() >= kHelpNameWidth;
        // A heading of exactly 19 characters, such as "--allow-size-change", already counts as too
        // long: it would fill the column and touch the help text. One of 18 still leaves a blank.
        if (ownLine)
            lines += "  " + heading + "\n";
        // Pads a short heading to the column. A longer one is cut here, which does no harm: it has
        // been written above, and the loop below then starts with `first` false and never uses it.
        heading.resize(kHelpNameWidth, ' ');
        std::string_view help = row.help;
        // Takes one help line per round. `first` forces a round even when the help is empty, so
        // that a short heading is still printed; a heading on its own line needs no such round.
        for (bool first = !ownLine; first || !help.empty(); first = false) {
            // The last line has no '\n', so find returns npos and the minimum makes it the rest of
            // the text.
            const std::size_t end = std::min(help.find('\n'), help.size());
            lines += "  " + (first ? heading : std::string(kHelpNameWidth, ' '));
            lines.append(help.substr(0, end));
            lines += '\n';
            // Steps over the line and its '\n'. After the last line end + 1 is one past the size,
            // and remove_prefix beyond the size is undefined, hence the minimum. For "ab\ncd" it
            // removes 3 characters, then 2. Only the view moves; the row's text is untouched.
            help.remove_prefix(std::min(end + 1, help.size()));
        }
    }
    return lines;
}
