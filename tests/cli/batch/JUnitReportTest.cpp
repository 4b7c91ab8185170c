// The JUnit file of a folder comparison: one test case per entry, grouped by
// the entry's folder; entries that differ, are missing or are new fail with
// their status as the type, entries that could not be compared are errors,
// and the counts say which is which. The file must also pass the schema CI
// systems read it with.

#include <gtest/gtest.h>

#include <cstdlib>

#include "BmpBuilder.h"
#include "batch/JUnitReport.h"

namespace {

EntryResult entry(const std::string& path, EntryStatus status)
{
    EntryResult e;
    e.path = path;
    e.status = status;
    e.seconds = 0.25;
    if (e.compared()) {
        e.first.width = e.second.width = e.mapWidth = 4;
        e.first.height = e.second.height = e.mapHeight = 3;
        e.total = 12;
        e.unmatched = status == EntryStatus::Differ ? 3 : 0;
        e.matchRate = status == EntryStatus::Differ ? "75.00" : "100.00";
    }
    return e;
}

std::vector<EntryResult> suite()
{
    std::vector<EntryResult> entries = {
        entry("a/b/deep.png", EntryStatus::Differ), entry("a/broken.png", EntryStatus::Error),
        entry("a/gone.png", EntryStatus::Missing),  entry("a/ok.png", EntryStatus::Matched),
        entry("grown.png", EntryStatus::Differ),    entry("top.png", EntryStatus::New),
    };
    entries[1].message = "a/broken.png: neither a PNG nor a BMP file: BMP File Header異常 3";
    entries[2].first.path = "expected/a/gone.png";
    entries[4].second.height = 5; // grew at the bottom; the shared area matched
    entries[4].unmatched = 0;
    entries[4].matchRate = "100.00";
    entries[5].second.path = "actual/top.png";
    return entries;
}

TEST(JUnitReportTest, GroupsByFolderAndTellsFailuresFromErrors)
{
    const std::string xml = BuildJUnitReport(suite(), 1.5);
    const std::string counts = "tests=\"6\" failures=\"4\" errors=\"1\"";
    EXPECT_NE(xml.find("<testsuites name=\"ortlan-compare\" " + counts + " time=\"1.500\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<testsuite name=\"ortlan-compare\" " + counts + " skipped=\"0\""), std::string::npos) << xml;
    const std::string cases[] = {
        "<testcase classname=\"a/b\" name=\"deep.png\" time=\"0.250\">\n"
        "      <failure type=\"differ\" message=\"3 of 12 pixels differ (match rate 75.00 %)\">",
        "<testcase classname=\"a\" name=\"broken.png\" time=\"0.250\">\n"
        "      <error type=\"error\" message=\"a/broken.png: neither a PNG nor a BMP file: BMP File Header異常 3\">",
        "<testcase classname=\"a\" name=\"gone.png\" time=\"0.250\">\n"
        "      <failure type=\"missing\" message=\"only in the expected folder: expected/a/gone.png\">",
        "<testcase classname=\"a\" name=\"ok.png\" time=\"0.250\"/>\n",
        "<testcase classname=\".\" name=\"grown.png\" time=\"0.250\">\n"
        "      <failure type=\"differ\" message=\"sizes differ: 4x3 against 4x5; 0 of 12 pixels differ (match rate "
        "100.00 %)\">",
        "<testcase classname=\".\" name=\"top.png\" time=\"0.250\">\n"
        "      <failure type=\"new\" message=\"only in the actual folder: actual/top.png\">",
    };
    for (const std::string& c : cases)
        EXPECT_NE(xml.find(c), std::string::npos) << c << "\nin\n" << xml;
    EXPECT_EQ(xml.find("type=\"error\"></failure>"), std::string::npos);
}

TEST(JUnitReportTest, PassesTheSchema)
{
#ifndef ORTLAN_XMLLINT
    GTEST_SKIP() << "xmllint (Debian's libxml2-utils) is not installed";
#else
    TempDir dir;
    const std::string file = dir.path() + "/junit.xml";
    ASSERT_EQ(WriteJUnitReport(file, suite(), 2.0), "");
    const std::string command =
        std::string(ORTLAN_XMLLINT) + " --noout --schema " + ORTLAN_JUNIT_SCHEMA + " '" + file + "' > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
#endif
}

} // namespace
