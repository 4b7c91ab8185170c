// The one count of statuses behind the summary line, the exit status, the
// JUnit file and the report.

#include <gtest/gtest.h>

#include "ExitStatus.h"
#include "batch/StatusCounts.h"

namespace {

// Only the status is set, the other fields keep their defaults: the counts must depend on nothing
// else.
std::vector<EntryResult> entriesOf(std::initializer_list<EntryStatus> statuses)
{
    std::vector<EntryResult> entries;
    for (const EntryStatus status : statuses) {
        EntryResult e;
        e.status = status;
        entries.push_back(e);
    }
    return entries;
}

TEST(StatusCountsTest, CountsEachStatusAndSaysSo)
{
    using S = EntryStatus;
    // The statuses are mixed and repeated, so counting must not rely on equal ones being
    // neighbours.
    const StatusCounts counts(entriesOf({S::Matched, S::Differ, S::Matched, S::New, S::Error, S::Missing, S::Differ}));
    EXPECT_EQ(counts.entries(), 7);
    EXPECT_EQ(counts.of(S::Matched), 2);
    EXPECT_EQ(counts.of(S::Differ), 2);
    EXPECT_EQ(counts.of(S::Missing), 1);
    EXPECT_EQ(counts.of(S::New), 1);
    EXPECT_EQ(counts.of(S::Error), 1);
    // Every status but Matched fails: 2 differ, 1 missing, 1 new and 1 error make 5 of the 7.
    EXPECT_EQ(counts.failing(), 5);
    EXPECT_EQ(counts.text(), "7 entries: 2 matched, 2 differ, 1 missing, 1 new, 1 error");

    // Only "entry" and "error" change with their number, and zero takes the plural: "0 entries",
    // "1 entry", "1 error", "2 errors".
    EXPECT_EQ(StatusCounts(entriesOf({})).text(), "0 entries: 0 matched, 0 differ, 0 missing, 0 new, 0 errors");
    EXPECT_EQ(StatusCounts(entriesOf({S::Error, S::Error})).text(),
              "2 entries: 0 matched, 0 differ, 0 missing, 0 new, 2 errors");
    EXPECT_EQ(StatusCounts(entriesOf({S::Matched})).text(), "1 entry: 1 matched, 0 differ, 0 missing, 0 new, 0 errors");
}

TEST(StatusCountsTest, TheExitStatusIsTheWorstEntry)
{
    using S = EntryStatus;
    const struct {
        std::initializer_list<EntryStatus> statuses;
        // Trouble outside the entries outranks them: the last case has one matched entry and still
        // ends in kExitTrouble.
        bool troubleElsewhere;
        int status;
    } cases[] = {
        {{}, false, kExitAllMatched},
        {{S::Matched, S::Matched}, false, kExitAllMatched},
        {{S::Matched, S::Differ}, false, kExitSomeUnmatched},
        {{S::Missing}, false, kExitSomeUnmatched},
        {{S::New, S::Matched}, false, kExitSomeUnmatched},
        {{S::Differ, S::Error}, false, kExitTrouble},
        {{S::Matched}, true, kExitTrouble},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(StatusCounts(entriesOf(c.statuses)).exitStatus(c.troubleElsewhere), c.status);
    }
}

} // namespace
