#pragma once
// What a folder comparison keeps of each entry once it is done: enough for
// its JSON line, its JUnit test case and its row in the HTML report, and
// what --merge reads back from a shard's JSON Lines.

#include <cstdint>
#include <optional>
#include <string>

enum class EntryStatus { Matched, Differ, Missing, New, Error };

// "matched", "differ", "missing", "new", "error".
const char* StatusName(EntryStatus status);
std::optional<EntryStatus> StatusNamed(const std::string& name);

struct EntryResult {
    std::string path; // relative, '/' between folders
    EntryStatus status = EntryStatus::Error;
    std::string message;     // for an error: why; for a pair whose pictures could not be made: why not
    std::string firstPath;   // the files, as the run named them ("" when absent)
    std::string secondPath;
    int32_t firstWidth = 0;  // the two images' sizes (a compared pair only)
    int32_t firstHeight = 0;
    int32_t secondWidth = 0;
    int32_t secondHeight = 0;
    int32_t mapWidth = 0;    // the shared area
    int32_t mapHeight = 0;
    int64_t total = 0;       // compared pixels (a compared pair only)
    int64_t unmatched = 0;
    std::string matchRate;   // as the JSON has it ("98.81"), empty when not compared
    std::string pictures;    // the report folder's subfolder of its pictures, "" if none
    std::string picturesSource; // --merge: the shard's folder of those pictures
    double seconds = -1;     // how long it took; below 0 when not known (merged)
    std::string json;        // its JSON line, without the line end

    bool compared() const { return status == EntryStatus::Matched || status == EntryStatus::Differ; }
    bool sizesDiffer() const { return compared() && (firstWidth != secondWidth || firstHeight != secondHeight); }
};
