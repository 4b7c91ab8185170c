#pragma once
// ortlan-compare --approve RESULTS EXPECTED_DIR ACTUAL_DIR: the changes a
// --batch run found taken as the new expected pictures. Nothing is changed
// unless every entry it takes can be taken (ApprovalPlan.h); then each file
// is written under a temporary name and renamed into place, one line on
// standard output for each, and a summary goes to standard error.
//
// Exit status: 0 when done (or there was nothing to do, or with --dry-run),
// 2 when refused or when a file could not be written.

#include <ostream>

#include "options/Options.h"

int RunApprove(const ApproveOptions& options, std::ostream& out, std::ostream& err);
