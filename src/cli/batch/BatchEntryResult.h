#pragma once
// What a folder comparison keeps of each entry once it is done: enough for
// its JSON line, its JUnit test case and its row in the HTML report, and
// what --merge reads back from a shard's JSON Lines.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "JsonReport.h"
#include "analysis/RegionFinder.h"

enum class EntryStatus { Matched, Differ, Missing, New, Error };

// "matched", "differ", "missing", "new", "error".
const char* StatusName(EntryStatus status);
std::optional<EntryStatus> StatusNamed(const std::string& name);

struct EntryResult {
    std::string path; // relative, '/' between folders
    EntryStatus status = EntryStatus::Error;
    std::string message;     // for an error: why; for a pair whose pictures could not be made: why not
    // The files, as the run named them (the path "" when absent), their
    // sizes once read, and for an entry that --approve may take their
    // records.
    ImageFacts first;
    ImageFacts second;
    int32_t mapWidth = 0;    // the shared area
    int32_t mapHeight = 0;
    int64_t total = 0;       // compared pixels (a compared pair only)
    int64_t unmatched = 0;
    std::string matchRate;   // as the JSON has it ("98.81"), empty when not compared
    std::vector<Region> regions; // a compared pair's largest regions of unmatched pixels, largest first
    std::string pictures;    // the report folder's subfolder of its pictures, "" if none
    std::string picturesSource; // --merge: the shard's folder of those pictures
    double seconds = -1;     // how long it took; below 0 when not known (merged)
    std::string json;        // its JSON line, without the line end

    bool compared() const { return status == EntryStatus::Matched || status == EntryStatus::Differ; }
    bool sizesDiffer() const { return compared() && SizesDiffer(first, second); }
};
