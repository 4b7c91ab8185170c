#pragma once
// The command line of ortlan-compare, parsed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/CompareSettings.h"

// The method's name on the command line and in the JSON output.
const char* MethodName(CompareMethod method);

// How the --map picture shows the comparison.
enum class MapStyle {
    Plain,      // white matched, black unmatched
    ThreeState, // white equal, orange matched only through the tolerance or a neighbour, black unmatched
};

inline constexpr int kLatestJsonSchema = 2;
inline constexpr int kDefaultRegions = 10;
inline constexpr int kMostRegions = 10000;

struct CompareOptions {
    CompareMethod method = CompareMethod::Exact;
    int luminance = 10; // 0 to 255, as the settings dialog accepts
    int range = 1;      // 0 to 8
    std::optional<std::string> mapPath;
    std::optional<std::string> maskedPath;
    MapStyle mapStyle = MapStyle::Plain;
    std::optional<std::string> ignorePath; // the mask: black pixels are left out
    bool json = false;
    int jsonSchema = kLatestJsonSchema;
    int regions = kDefaultRegions; // how many of the largest regions the JSON lists
    // Pass limits: with any of them the exit status says whether the result
    // is within all of them rather than whether every pixel matched.
    std::optional<int64_t> maxUnmatched;
    std::optional<int64_t> minRateHundredths; // the cut match rate, in hundredths of a percent
    bool quiet = false;
    std::string first;  // with --batch: the folder of expected pictures
    std::string second; // with --batch: the folder of actual pictures

    // Folders of pairs (--batch) and the merge of shards' results (--merge).
    int jobs = 0;        // -j N: pairs compared at once; 0: one per processor
    int shardIndex = 1;  // --shard K/N: K, from 1
    int shardCount = 1;  // N
    std::optional<std::string> junitPath;
    std::optional<std::string> reportPath;
    std::vector<std::string> shards; // --merge: JSON Lines files or report folders of shard runs
};

inline constexpr int kMostJobs = 1024;
inline constexpr int kMostShards = 100000;

struct ParsedCommandLine {
    enum class Action { Compare, Batch, Merge, Help, Version, UsageError };
    Action action = Action::UsageError;
    CompareOptions options;
    std::string error; // for UsageError: what is wrong, one line
};

// Parses the arguments after the program's name. Options may stand before,
// between or after the two file names; "--" ends the options. An option's
// value is the next argument, or follows "=" in the same one.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);
