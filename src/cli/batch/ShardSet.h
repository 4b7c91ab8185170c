#pragma once
// The shards given to --merge, checked to be shards 1..N of one run, each
// exactly once, with the same options over the same list of entries, and
// merged into that list; or why they cannot be: every shard missing, given
// twice or of another run named.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "batch/BatchEntryResult.h"
#include "batch/ShardRecord.h"

// One shard as read from its JSON Lines (or, for --approve, a run's lines,
// a shard's or a whole run's: its record then optional).
struct ShardInput {
    std::string name; // as given on the command line
    std::optional<ShardRecord> record;
    std::vector<EntryResult> entries;  // in the order of its lines
    std::vector<std::string> problems; // lines or files that could not be read
};

struct MergedShards {
    std::vector<EntryResult> results;  // the whole run's entries, sorted by path
    std::vector<std::string> problems; // why the shards cannot be merged; empty when they can
    std::string settings;              // how the run compared, for people
    int64_t skipped = -1;              // the other files the run skipped
};

MergedShards MergeShards(std::vector<ShardInput> shards);
