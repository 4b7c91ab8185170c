/*
 * Builds the JUnit XML as one string and hands it to WriteFileAtomically. The totals are taken
 * from StatusCounts before the entries are walked, since they stand in the opening tags ahead of
 * the cases. Each entry then adds one test case, in the order given: a matched one closes at once,
 * while the others carry a child element whose text comes from failureMessage.
 */
#include "batch/JUnitReport.h"

#include <cstdio>

#include "AtomicFile.h"
#include "PairComparison.h"
#include "Utf8Text.h"
#include "batch/StatusCounts.h"

namespace {

// Three decimals, so 1.23456 gives 1.235, and a negative time gives 0.000. snprintf cuts the text
// if it would not fit the buffer.
std::string seconds(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value < 0 ? 0.0 : value);
    return text;
}

// One line saying why an entry fails.
std::string failureMessage(const EntryResult& e)
{
    switch (e.status) {
    case EntryStatus::Differ: {
        std::string text = std::to_string(e.unmatched) + " of " + std::to_string(e.total) +
                           " pixels differ (match rate " + e.matchRate + " %)";
        // The sizes go before the pixel count, so the reader meets the likelier cause first.
        if (e.sizesDiffer())
            text = SizesDifferText(e.first.width, e.first.height, e.second.width, e.second.height) + "; " + text;
        return text;
    }
    case EntryStatus::Missing: return "only in the expected folder: " + e.first.path;
    case EntryStatus::New: return "only in the actual folder: " + e.second.path;
    case EntryStatus::Error: return e.message;
    case EntryStatus::Matched: break;
    }
    // Reached for a matched entry, which BuildJUnitReport has already closed before it asks for a
    // message.
    return {};
}

} // namespace

std::string BuildJUnitReport(const std::vector<EntryResult>& entries, double totalSeconds)
{
    const StatusCounts statuses(entries);
    const int64_t errors = statuses.of(EntryStatus::Error);
    // Errors have a count of their own and are taken out of the failures: 5 failing entries with 2
    // errors among them give failures 3 and errors 2.
    const std::string counts = " tests=\"" + std::to_string(statuses.entries()) + "\" failures=\"" +
                               std::to_string(statuses.failing() - errors) + "\" errors=\"" +
                               std::to_string(errors) + "\"";
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The root and its one suite carry the same counts and time.
    xml += "<testsuites name=\"ortlan-compare\"" + counts + " time=\"" + seconds(totalSeconds) + "\">\n";
    xml += "  <testsuite name=\"ortlan-compare\"" + counts + " skipped=\"0\" time=\"" + seconds(totalSeconds) + "\">\n";
    for (const EntryResult& e : entries) {
        // The folder as the class, so that CI systems group the cases by it.
        xml += "    <testcase classname=\"" + MarkupText(FolderOf(e.path)) + "\" name=\"" + MarkupText(NameOf(e.path)) +
               "\" time=\"" + seconds(e.seconds) + "\"";
        if (e.status == EntryStatus::Matched) {
            xml += "/>\n";
            continue;
        }
        // An entry that could not be compared is an error of the run, not a
        // failed comparison.
        const char* element = e.status == EntryStatus::Error ? "error" : "failure";
        // Escaped once, then used both as an attribute and as the element's text.
        const std::string message = MarkupText(failureMessage(e));
        xml += ">\n      <" + std::string(element) + " type=\"" + StatusName(e.status) + "\" message=\"" + message +
               "\">" + message + "</" + element + ">\n    </testcase>\n";
    }
    xml += "  </testsuite>\n</testsuites>\n";
    return xml;
}

std::string WriteJUnitReport(const std::string& path, const std::vector<EntryResult>& entries, double seconds)
{
    return WriteFileAtomically(path, BuildJUnitReport(entries, seconds), true);
}
