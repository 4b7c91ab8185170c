#pragma once
// What ortlan-compare is asked to do, by mode: the comparison options every
// mode that compares shares, what a single pair writes, what a folder
// comparison (--batch) adds, what the merge of shards (--merge) takes, and
// what approving a run's changes (--approve) takes.
// The command line fills them from the option table (OptionTable.h).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/CompareSettings.h"

// How the --map picture shows the comparison.
enum class MapStyle {
    Plain,      // white matched, black unmatched
    ThreeState, // white equal, orange matched only through the tolerance or a neighbour, black unmatched
};

inline constexpr int kLatestJsonSchema = 2;
inline constexpr int kDefaultRegions = 10;
inline constexpr int kMostRegions = 10000;
inline constexpr int kMostJobs = 1024;
inline constexpr int kMostShards = 100000;

// --ignore-region X,Y,W,H: a rectangle of the compared area, in its pixels
// from the top-left corner, to leave out as the mask's black pixels are.
struct IgnoreRegion {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const IgnoreRegion&) const = default;
};

// How each pair is compared and judged, whatever the mode.
struct ComparisonOptions {
    CompareSettings settings;              // the method and its thresholds, as the settings dialog accepts them
    std::optional<std::string> ignorePath; // the mask: its black pixels are left out
    std::vector<IgnoreRegion> ignoreRegions; // left out too, in the order given
    // Whether anything is left out: the report then gains its eighth line.
    bool ignoresPixels() const { return ignorePath.has_value() || !ignoreRegions.empty(); }
    int regions = kDefaultRegions;         // how many of the largest regions the JSON lists
    // Pass limits: with any of them a pair passes when its result is within
    // all of them rather than when every pixel matched.
    std::optional<int64_t> maxUnmatched;
    std::optional<int64_t> minRateHundredths; // the cut match rate, in hundredths of a percent
    // Two images of different sizes differ, however their shared area
    // compares, unless this keeps the shared area's verdict.
    bool allowSizeChange = false;
};

// What a single comparison writes.
struct PairOutputs {
    std::optional<std::string> mapPath;
    std::optional<std::string> maskedPath;
    MapStyle mapStyle = MapStyle::Plain;
    bool json = false;
    int jsonSchema = kLatestJsonSchema;
    bool quiet = false;
};

// ortlan-compare [OPTION]... FIRST SECOND
struct SingleOptions {
    ComparisonOptions comparison;
    PairOutputs outputs;
    std::string first;
    std::string second;
};

// What a folder comparison and a merge of shards write besides their JSON
// Lines.
struct SuiteOutputs {
    std::optional<std::string> junitPath;
    std::optional<std::string> reportPath;
    bool quiet = false; // no JSON Lines on standard output
};

// --shard K/N: this run's share K of N, K from 1.
struct Shard {
    int index = 1;
    int count = 1;
    bool given = false; // asked for on the command line: the run records what it was for --merge
};

// ortlan-compare --batch [OPTION]... EXPECTED_DIR ACTUAL_DIR
struct BatchOptions {
    ComparisonOptions comparison;
    SuiteOutputs outputs;
    std::string expected; // the folder of expected pictures
    std::string actual;   // the folder of actual pictures
    int jobs = 0;         // -j N: pairs compared at once; 0: one per processor
    Shard shard;
};

// ortlan-compare --merge [OPTION]... SHARD...
struct MergeOptions {
    SuiteOutputs outputs;
    std::vector<std::string> shards; // JSON Lines files or report folders of shard runs
};

// What --approve does beyond its folders.
struct ApproveChoices {
    std::vector<std::string> only; // --only GLOB: entries whose relative path matches one of them; all when none
    bool dryRun = false;           // only say what it would do
    bool approveMissing = false;   // also remove the expected files of "missing" entries
};

// ortlan-compare --approve [OPTION]... RESULTS EXPECTED_DIR ACTUAL_DIR
struct ApproveOptions {
    std::string results;  // a report folder, or the JSON Lines of a run
    std::string expected; // the folder of expected pictures the run compared
    std::string actual;   // the folder of actual pictures the run compared
    ApproveChoices choices;
    bool quiet = false; // no line per file on standard output
};

// The method's name on the command line and in the JSON output.
const char* MethodName(CompareMethod method);
// The perceptual method's metric by the same name, and a threshold in
// thousandths as --threshold takes it, the fewest decimals ("0.1", "0.125", "1").
const char* MetricName(perceptual::Metric metric);
std::string ThresholdText(int32_t thousandths);
