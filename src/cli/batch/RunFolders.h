#pragma once
// The two folders a folder comparison compared, as its results name them:
// each file's path is its folder joined to the entry's relative path, so the
// lines of a run (or of a merge of its shards) tell which folders they are of.

#include <optional>
#include <string>
#include <vector>

#include "batch/BatchEntryResult.h"

struct RunFolders {
    std::string expected; // "" when no entry names a file of that side
    std::string actual;
};

// The folders of `entries`; nothing, with `problem` saying why, when they
// name different folders or a file that is not at its entry's path.
std::optional<RunFolders> FoldersOfRun(const std::vector<EntryResult>& entries, std::string& problem);

// Whether `a` and `b` name the same existing folder from here.
bool SameFolder(const std::string& a, const std::string& b);
