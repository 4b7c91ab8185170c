#pragma once
// The JSON Lines of a folder comparison, one object per entry: "path" (the
// relative path, '/' between folders) and "status" first, then "message" for
// an error or an entry whose pictures could not be made, "pictures" (the
// report's folder of them) when a report holds its pictures, "files" with
// the "bytes" and "sha256" of the "first" and "second" file of an entry that
// --approve may take, then the schema-2 fields of a compared pair, or
// "first"/"second" with the "path" of a lone file (and its "width" and
// "height" once read). And the same lines read back, for --merge and
// --approve.

#include <string>
#include <vector>

#include "JsonReport.h"
#include "batch/BatchEntryResult.h"

// The report folder's copy of the lines.
inline constexpr char kResultLines[] = "results.jsonl";

// The line of a compared pair, and of any other entry.
std::string PairResultLine(const EntryResult& result, const ComparisonFacts& facts);
std::string LoneResultLine(const EntryResult& result);

// The name of the folder of an entry's pictures: a hash of its path, so the
// same entry has the same folder in a shard's report and in the merge.
std::string PictureFolderName(const std::string& path);

struct MergedResults {
    std::vector<EntryResult> results; // sorted by path, each path once
    std::vector<std::string> problems; // lines or files that could not be read
    std::string settings;              // the method and thresholds, from the first compared pair
};

// Reads the JSON Lines of shards: each a file, or a report folder holding
// them (whose pictures then go with its entries).
MergedResults ReadShardResults(const std::vector<std::string>& shards);
