#pragma once
// How many entries of a folder comparison ended in each status: one count for
// the summary line, the exit status, the JUnit file and the HTML report.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "batch/BatchEntryResult.h"

// Every status, in the order the summary and the report list them.
inline constexpr EntryStatus kEveryStatus[] = {EntryStatus::Matched, EntryStatus::Differ, EntryStatus::Missing,
                                               EntryStatus::New, EntryStatus::Error};

class StatusCounts {
public:
    explicit StatusCounts(const std::vector<EntryResult>& entries);

    int64_t entries() const { return m_entries; }
    int64_t of(EntryStatus status) const { return m_counts[static_cast<std::size_t>(status)]; }
    // The entries that are not "matched".
    int64_t failing() const { return m_entries - of(EntryStatus::Matched); }

    // The run's exit status: trouble with any error entry (or `troubleElsewhere`),
    // some unmatched with any other failing entry, all matched otherwise.
    int exitStatus(bool troubleElsewhere) const;

    // "40 entries: 20 matched, 20 differ, 0 missing, 0 new, 0 errors"
    std::string text() const;

private:
    std::array<int64_t, std::size(kEveryStatus)> m_counts{};
    int64_t m_entries = 0;
};

// The plural of a count's noun where the summary and the report need one:
// "1 entry", "2 entries"; "1 error", "0 errors".
std::string EntriesNoun(int64_t count);
std::string ErrorsNoun(int64_t count);
