#pragma once
// ortlan-compare --batch EXPECTED_DIR ACTUAL_DIR: every pair of the two
// trees compared as a single comparison is, -j at a time, one JSON line per
// entry on standard output in path order whatever the parallelism, a summary
// line on standard error, and on request a JUnit file and an HTML report;
// --shard K/N takes every N-th entry. And ortlan-compare --merge: the JSON
// Lines of several shards (or their report folders) made into one output,
// one JUnit file and one report.
//
// Exit status: 0 when every entry matched (or is within the pass limits), 1
// when any differs or is missing or new, 2 when any could not be compared or
// an output could not be written. Standard output is the caller's to check:
// it says so once when it cannot be written.

#include <ostream>

#include "options/Options.h"

int RunBatch(const BatchOptions& options, std::ostream& out, std::ostream& err);
int RunMerge(const MergeOptions& options, std::ostream& out, std::ostream& err);
