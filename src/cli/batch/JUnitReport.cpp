#include "batch/JUnitReport.h"

#include <cstdio>

#include "AtomicFile.h"
#include "Utf8Text.h"
#include "batch/StatusCounts.h"

namespace {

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
    case EntryStatus::Differ:
        return std::to_string(e.unmatched) + " of " + std::to_string(e.total) + " pixels differ (match rate " +
               e.matchRate + " %)";
    case EntryStatus::Missing: return "only in the expected folder: " + e.first.path;
    case EntryStatus::New: return "only in the actual folder: " + e.second.path;
    case EntryStatus::Error: return e.message;
    case EntryStatus::Matched: break;
    }
    return {};
}

} // namespace

std::string BuildJUnitReport(const std::vector<EntryResult>& entries, double totalSeconds)
{
    const StatusCounts statuses(entries);
    const std::string counts = " tests=\"" + std::to_string(statuses.entries()) + "\" failures=\"" +
                               std::to_string(statuses.failing()) + "\" errors=\"0\"";
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += "<testsuites name=\"ortlan-compare\"" + counts + " time=\"" + seconds(totalSeconds) + "\">\n";
    xml += "  <testsuite name=\"ortlan-compare\"" + counts + " skipped=\"0\" time=\"" + seconds(totalSeconds) + "\">\n";
    for (const EntryResult& e : entries) {
        xml += "    <testcase classname=\"ortlan-compare\" name=\"" + MarkupText(e.path) + "\" time=\"" +
               seconds(e.seconds) + "\"";
        if (e.status == EntryStatus::Matched) {
            xml += "/>\n";
            continue;
        }
        const std::string message = MarkupText(failureMessage(e));
        xml += ">\n      <failure type=\"" + std::string(StatusName(e.status)) + "\" message=\"" + message + "\">" +
               message + "</failure>\n    </testcase>\n";
    }
    xml += "  </testsuite>\n</testsuites>\n";
    return xml;
}

std::string WriteJUnitReport(const std::string& path, const std::vector<EntryResult>& entries, double seconds)
{
    return WriteFileAtomically(path, BuildJUnitReport(entries, seconds), true);
}
