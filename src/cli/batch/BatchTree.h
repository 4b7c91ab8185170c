#pragma once
// The entries of a folder comparison: the two trees walked, their picture
// files (names ending in .bmp or .png, any case) paired by relative path,
// and every entry sorted by that path, byte by byte.
//
// File names are data: whatever bytes they hold, they only ever become parts
// of paths. A folder that cannot be read, a symbolic link that leads back
// into a folder it is in, a link whose chain never ends, and a file that
// vanishes while the trees are walked each end as an error entry, never as a
// hang or a missing entry: the files under a folder that cannot be read on
// one side are errors, not "new" or "missing". A folder that holds a report's
// marker file is a report, not part of the suite: it is skipped whole and
// counted as one of the other files skipped.

#include <cstdint>
#include <string>
#include <vector>

struct BatchEntry {
    enum class Kind {
        Pair,    // in both trees
        Missing, // only in the expected tree
        New,     // only in the actual tree
        Error,   // could not be listed; `message` says why
    };
    std::string path; // relative, '/' between folders
    Kind kind = Kind::Pair;
    std::string message;
};

struct BatchListing {
    std::vector<BatchEntry> entries; // sorted by path
    int64_t skipped = 0;             // files in either tree that are not pictures, and report folders
    std::string failure;             // not empty when a root folder could not be read: why
};

BatchListing ListPairs(const std::string& expectedRoot, const std::string& actualRoot);

// Whether a file name ends in .bmp or .png, in any case.
bool IsPictureName(const std::string& name);

// `path` joined to a relative path with '/'.
std::string JoinPath(const std::string& root, const std::string& relative);
