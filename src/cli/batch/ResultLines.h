#pragma once
// The JSON Lines of a folder comparison, one object per entry: "path" (the
// relative path, '/' between folders) and "status" first, then "message" for
// an error or an entry whose pictures could not be made, "pictures" (the
// report's folder of them) when a report holds its pictures, "files" with
// the "bytes" and "sha256" of the "first" and "second" file of an entry that
// --approve may take, then the schema-2 fields of a compared pair, or
// "first"/"second" with the "path" of a lone file (and its "width" and
// "height" once read). And the same lines read back, for --merge (a shard's
// lines begin with its record, ShardRecord.h) and --approve.

#include <string>
#include <vector>

#include "JsonReport.h"
#include "batch/BatchEntryResult.h"
#include "batch/ShardSet.h"

// The report folder's copy of the lines.
inline constexpr char kResultLines[] = "results.jsonl";

// The line of a compared pair, and of any other entry.
std::string PairResultLine(const EntryResult& result, const ComparisonFacts& facts);
std::string LoneResultLine(const EntryResult& result);

// The name of the folder of an entry's pictures: a hash of its path, so the
// same entry has the same folder in a shard's report and in the merge.
std::string PictureFolderName(const std::string& path);

// A shard's JSON Lines read back for --merge: `shard` a file of them, or a
// report folder holding them as results.jsonl (whose pictures then go with
// its entries: an entry's picturesSource names their folder). The first
// line must be the shard's record; a line that is neither an entry nor, first,
// a record is a problem, with its place.
ShardInput ReadShard(const std::string& shard);

// A run's JSON Lines read back for --approve: `results` a file of them or a
// report folder holding them, a shard's or a whole run's (its record, when
// the first line is one, kept); a line that is not an entry is a problem.
ShardInput ReadRunResults(const std::string& results);

// `line`, a JSON object, without its member `name` (for the pictures of an
// entry that has none where its line goes).
std::string WithoutMember(const std::string& line, const std::string& name);
