#pragma once
// The entries of a folder comparison as a JUnit XML file, the form common CI
// systems read: one test suite, one test case per entry (a pair or a lone
// file), named by its relative path, with a failure for every entry that is
// not "matched" (its type the status, its message saying why).

#include <string>
#include <vector>

#include "batch/BatchEntryResult.h"

std::string BuildJUnitReport(const std::vector<EntryResult>& entries, double seconds);

// Writes the file under a temporary name and renames it into place: empty,
// or what failed.
std::string WriteJUnitReport(const std::string& path, const std::vector<EntryResult>& entries, double seconds);
