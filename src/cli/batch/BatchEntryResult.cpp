/*
 * Maps each entry status to its fixed name and back through one table, so both directions agree.
 */
#include "batch/BatchEntryResult.h"

namespace {

struct StatusEntry {
    EntryStatus status;
    const char* name;
};

constexpr StatusEntry kStatuses[] = {
    {EntryStatus::Matched, "matched"}, {EntryStatus::Differ, "differ"}, {EntryStatus::Missing, "missing"},
    {EntryStatus::New, "new"},         {EntryStatus::Error, "error"},
};

} // namespace

const char* StatusName(EntryStatus status)
{
    for (const StatusEntry& entry : kStatuses)
        if (entry.status == status)
            return entry.name;
    // Every enumerator has a row, so only a value outside the enum gets here.
    return "error";
}

std::optional<EntryStatus> StatusNamed(const std::string& name)
{
    for (const StatusEntry& entry : kStatuses)
        if (name == entry.name)
            return entry.status;
    // The match is exact and case-sensitive: "Matched" gives nullopt.
    return std::nullopt;
}
