#pragma once
// What ortlan-compare --approve would change, worked out before anything is
// changed: the entries it takes (every "differ" and "new" entry, and with
// --approve-missing every "missing" one, as far as --only selects them), and
// every reason to refuse them all: results of other folders, a path that
// would leave EXPECTED_DIR, a file that is not the one the run compared.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Sha256.h"
#include "batch/BatchEntryResult.h"
#include "options/Options.h"

struct Approval {
    enum class Action {
        Update, // the actual file copied over the expected one
        Add,    // the actual file copied to where the expected one would be
        Remove, // the expected file removed
    };
    Action action = Action::Update;
    std::string path;                // the entry's relative path
    std::string target;              // the file in EXPECTED_DIR
    std::string source;              // the file in ACTUAL_DIR (Update, Add)
    std::optional<FileDigest> record; // the run's record of the source
    int32_t permissions = -1;        // Update: the expected file's, kept; otherwise those of a new file
};

struct ApprovalPlan {
    std::vector<Approval> approvals;       // in path order
    std::vector<std::string> refusals;     // each a line; any refuses them all
    int64_t missingKept = 0;               // selected "missing" entries left, without --approve-missing
    int64_t notSelected = 0;               // entries --approve would take that --only leaves out
    int64_t alreadyApproved = 0;           // entries an earlier --approve took
    std::vector<std::string> unusedPatterns; // --only patterns that select no entry
};

ApprovalPlan PlanApprovals(const std::vector<EntryResult>& entries, const ApproveOptions& options);

// Whether `pattern` (an --only pattern) matches the relative path `path`.
bool PatternMatches(const std::string& pattern, const std::string& path);
