#pragma once
// The HTML report of a folder comparison: one static page that opens from
// the file system with no network (no external fonts or scripts): a summary,
// a table of the entries sortable by path, status, unmatched count and rate,
// a switch to show the failures only, for each differing pair its four
// pictures side by side as thumbnails that link to the full-size files (the
// first image flipping to the second in place), for a missing or new entry
// its one picture; and a viewer that shows any of them full size, in five
// modes, with the command that approves it. Without script the summary, the
// table, its thumbnails and their links still work.
//
// Every text from outside (file names, folder names, messages) is escaped;
// the page's own style and script carry a nonce that its Content Security
// Policy demands, so nothing else in the page could run.

#include <string>
#include <vector>

#include "batch/BatchEntryResult.h"
#include "batch/RunFolders.h"

struct ReportHeading {
    std::string origin;   // what was compared: "EXPECTED against ACTUAL", or the merged shards
    std::string settings; // the method and its thresholds, the pass limits
    int64_t skipped = -1; // files that are not pictures; below 0 when not known
    // For the command that approves an entry: the report folder as the run
    // named it, and the folders compared (no command while one is unknown).
    std::string reportPath = {};
    RunFolders folders = {};
};

// The names of a pair's full-size first and second pictures in its folder:
// "first" or "second" and the original file's extension in lower case.
std::string FullSizeName(const std::string& which, const std::string& originalPath);

std::string BuildHtmlReport(const std::vector<EntryResult>& entries, const ReportHeading& heading,
                            const std::string& nonce);
