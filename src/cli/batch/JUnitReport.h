#pragma once
// The entries of a folder comparison as a JUnit XML file, the form common CI
// systems read: one test suite, one test case per entry (a pair or a lone
// file), its class the entry's folder ("." for the top one) so that CI groups
// the cases by folder, its name the file's name; a failure for an entry that
// differs, is missing or is new, an error for one that could not be compared
// (each of the status as its type, its message saying why).

#include <string>
#include <vector>

#include "batch/BatchEntryResult.h"

std::string BuildJUnitReport(const std::vector<EntryResult>& entries, double seconds);

// Writes the file under a temporary name and renames it into place: empty,
// or what failed.
std::string WriteJUnitReport(const std::string& path, const std::vector<EntryResult>& entries, double seconds);
