#pragma once
// The command that approves one entry of a report, as the report's viewer
// shows it to be copied: each word quoted for a POSIX shell, the entry's path
// as a pattern that --only matches against that path alone.

#include <string>

#include "batch/RunFolders.h"

// `word` as one word of a POSIX shell: as it is when it holds only characters
// no shell reads specially, in single quotes otherwise.
std::string ShellWord(const std::string& word);

// A pattern that --only matches against `path` and no other path.
std::string PatternMatching(const std::string& path);

// "ortlan-compare --approve RESULTS EXPECTED ACTUAL --only PATH", with
// --approve-missing for a missing entry.
std::string ApproveCommand(const std::string& results, const RunFolders& folders, const std::string& path,
                           bool missing);
