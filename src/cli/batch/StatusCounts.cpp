/*
 * Tallies a folder comparison's entries by status once, in the constructor, and answers the exit
 * status and the summary line from those counts.
 */
#include "batch/StatusCounts.h"

#include "ExitStatus.h"

StatusCounts::StatusCounts(const std::vector<EntryResult>& entries)
    : m_entries(static_cast<int64_t>(entries.size()))
{
    // The status's numeric value is the index, so it must stay below the size of kEveryStatus.
    for (const EntryResult& e : entries)
        ++m_counts[static_cast<std::size_t>(e.status)];
}

int StatusCounts::exitStatus(bool troubleElsewhere) const
{
    if (troubleElsewhere || of(EntryStatus::Error) > 0)
        return kExitTrouble;
    return failing() > 0 ? kExitSomeUnmatched : kExitAllMatched;
}

std::string StatusCounts::text() const
{
    std::string text = std::to_string(m_entries) + " " + EntriesNoun(m_entries) + ":";
    for (const EntryStatus status : kEveryStatus) {
        // Matched comes first in kEveryStatus, so it alone follows the colon without a comma.
        text += status == EntryStatus::Matched ? " " : ", ";
        text += std::to_string(of(status)) + " ";
        text += status == EntryStatus::Error ? ErrorsNoun(of(status)) : StatusName(status);
    }
    return text;
}

std::string EntriesNoun(int64_t count)
{
    return count == 1 ? "entry" : "entries";
}

std::string ErrorsNoun(int64_t count)
{
    return count == 1 ? "error" : "errors";
}
