#pragma once
// What one shard of a folder comparison was, so that --merge can tell
// whether it holds every shard of one run: its share K of N, the comparison
// options, the number of entries of the whole sorted list and a digest of
// their paths, and the files skipped. A run with --shard writes it as the
// first line of its JSON Lines, on standard output and in its report's
// results.jsonl:
//
//   {"record":"shard","shard":2,"shards":4,"entries":17,"listDigest":"9f86…",
//    "skipped":3,"ignore":null,"options":{"allowSizeChange":false,…}}
//
// Every entry has "path" and "status" and no "record"; the record has
// "record" and neither of the others, so a reader that takes each line for an
// entry can tell it apart (skip the lines that have "record").

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch/JsonLine.h"
#include "batch/SettingsText.h"
#include "options/Options.h"

inline constexpr char kRecordMember[] = "record";

struct ShardRecord {
    Shard shard;
    int64_t entries = 0;    // of the whole sorted list
    std::string listDigest; // of the whole list's paths, as the lines show them
    int64_t skipped = 0;    // the other files the run skipped
    // The options that decide the entries' lines: each name with its value's
    // JSON text, in the order of the names. Shards of one run have the same.
    std::vector<std::pair<std::string, std::string>> options;
    RunSettings settings; // the same, for people
};

// The record of shard `shard` of a run over the sorted `paths` (as listed,
// any bytes) with `options`; `maskDigest` is the ignore mask's SHA-256 when
// there is one. One line, without its end.
std::string ShardRecordLine(const Shard& shard, const ComparisonOptions& options, const std::string& maskDigest,
                            const std::vector<std::string>& paths, int64_t skipped);

// The digest of a sorted list of paths as the JSON Lines show them (bytes
// that are not UTF-8 as U+FFFD), each ended by a zero byte.
std::string ListDigest(const std::vector<std::string>& paths);

// Whether a parsed line is a record rather than an entry.
bool IsRecordLine(const Json& line);

// The record a line holds, or nothing when it is not a whole record.
std::optional<ShardRecord> ShardRecordOf(const Json& line);

// How many of `entries` fall to shard `index` of `count`.
int64_t ShareOf(int64_t entries, int index, int count);
