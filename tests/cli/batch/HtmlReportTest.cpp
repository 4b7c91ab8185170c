// The report's page from its template: the style and script embedded from
// their files, outside text escaped and never read as a place for a value,
// and a Content Security Policy that lets nothing but the page's own style
// and script run.

#include <gtest/gtest.h>

#include "BatchFixture.h"
#include "batch/HtmlReport.h"
#include "batch/PageTemplate.h"
#include "batch/SettingsText.h"

namespace {

// Reads from the source tree, through a path set at build time, so the embedded text is compared
// with the current style and script and not with a copy kept here.
std::string sourceFile(const std::string& relative)
{
    return ReadText(std::string(ORTLAN_CLI_SOURCE_DIR) + "/" + relative);
}

// Moves on by one character after each hit, so overlapping matches count as well: "aa" occurs
// twice in "aaa".
std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(PageTemplateTest, FillsEachPlaceOnceAndNeverTheValues)
{
    // The value of a is itself the text {{b}}, and it must come out unchanged. Filling the names
    // one after another over the whole text would turn it into B, letting outside data pull in
    // other values.
    EXPECT_EQ(FillPage("<p>{{a}} and {{b}}{{a}}</p>", {{"a", "{{b}}"}, {"b", "B"}}), "<p>{{b}} and B{{b}}</p>");
    // A name without a value and a place that is never closed both stay as literal text.
    EXPECT_EQ(FillPage("{{unknown}} {{a", {{"a", "x"}}), "{{unknown}} {{a");
    EXPECT_EQ(FillPage("", {{"a", "x"}}), "");
    // The first closing pair ends the place, here with an empty name, and the third brace is left
    // over as text.
    EXPECT_EQ(FillPage("{{}}}", {{"", "E"}}), "E}");
}

TEST(HtmlReportTest, EmbedsItsFilesAndEscapesWhatComesFromOutside)
{
    // The outside text holds names the template fills itself, along with markup, quotes and an
    // invalid byte, so a second filling pass or a skipped escape would change the page.
    EntryResult hostile;
    hostile.path = "{{rows}}<script>alert(1)</script>\xff.png";
    hostile.status = EntryStatus::Error;
    hostile.message = "{{style}} & \"quoted\"";
    EntryResult matched;
    matched.path = "ok.png";
    matched.status = EntryStatus::Matched;
    matched.total = 4;
    matched.matchRate = "100.00";
    const std::string nonce = "0123456789abcdef0123456789abcdef";
    const std::string page =
        BuildHtmlReport({hostile, matched}, ReportHeading{"{{nonce}} against <b>", "method exact", 2}, nonce);

    EXPECT_NE(page.find("<style nonce=\"" + nonce + "\">\n" + sourceFile("batch/report/report.css") + "</style>"),
              std::string::npos);
    EXPECT_NE(page.find("<script nonce=\"" + nonce + "\">\n" + sourceFile("batch/report/report.js") + "</script>"),
              std::string::npos);
    EXPECT_NE(page.find("content=\"default-src 'none'; img-src 'self' file:; style-src 'nonce-" + nonce +
                        "'; script-src 'nonce-" + nonce + "'\""),
              std::string::npos);
    // Two are the attributes on the style and script tags, two are in the policy; a further one
    // would mean that {{nonce}} in the heading had been filled.
    EXPECT_EQ(count(page, nonce), 4u);
    // The tag inside the entry's path is escaped and so does not count.
    EXPECT_EQ(count(page, "<script"), 1u);
    EXPECT_EQ(count(page, "<tbody>"), 1u);
    // The path in its parts, each ending after a '/'.
    EXPECT_NE(page.find("<td class=\"path\"><span>{{rows}}&lt;script&gt;alert(1)&lt;/</span><span>script&gt;\xEF\xBF\xBD.png"
                        "</span></td>"),
              std::string::npos);
    EXPECT_NE(page.find("<div class=\"message\">{{style}} &amp; &quot;quoted&quot;</div>"), std::string::npos);
    EXPECT_NE(page.find("<p class=\"origin\">{{nonce}} against &lt;b&gt;</p>"), std::string::npos);
    // The matched entry is left out of the first number but included in the total.
    EXPECT_NE(page.find("<title>ortlan-compare: 1 of 2 entries need a look</title>"), std::string::npos);
    EXPECT_NE(page.find("<li class=\"error\"><b>1</b> error</li>"), std::string::npos);
    EXPECT_NE(page.find("<li><b>2</b> other files skipped</li>"), std::string::npos);
    // The closing tag and its newline are 8 characters.
    EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
}

// What the viewer reads from a row: the pictures and their sizes, the
// regions, the command that approves the entry (quoted for a shell, then
// escaped for the attribute); a crop says it is one; an entry without
// pictures has no viewer.
TEST(HtmlReportTest, RowsCarryWhatTheViewerNeeds)
{
    EntryResult pair;
    pair.path = "it's/page.png";
    pair.status = EntryStatus::Differ;
    // The two heights differ, and the upper case ending of the second file should come out as
    // second.png in the row.
    pair.first = {"e/it's/page.png", 1024, 9000};
    pair.second = {"a/it's/page.PNG", 1024, 9010};
    pair.mapWidth = 1024;
    pair.mapHeight = 9000;
    // The shared area, 1024 * 9000, which is also the size of the map.
    pair.total = 9216000;
    pair.unmatched = 7;
    pair.matchRate = "99.99";
    // The fifth number of each region is not passed to the viewer: the row lists four per region,
    // separated by commas, with semicolons between regions.
    pair.regions = {{10, 4000, 3, 2, 5}, {0, 0, 1, 1, 1}};
    pair.pictures = "pairs/00aa";
    EntryResult added;
    added.path = "new.bmp";
    added.status = EntryStatus::New;
    added.second = {"a/new.bmp", 7, 5};
    added.pictures = "pairs/00bb";
    EntryResult same;
    same.path = "same.png";
    same.status = EntryStatus::Matched;
    ReportHeading heading{"e against a", "method exact", 0, "my report", RunFolders{"e", "a"}};
    const std::string page = BuildHtmlReport({pair, added, same}, heading, "0123456789abcdef0123456789abcdef");

    // The shell quoting comes first and the attribute escaping second: it's/page.png becomes
    // 'it'\''s/page.png', and then each quote becomes &#39;. The browser undoes the outer layer,
    // so the viewer gets a command ready for a shell.
    EXPECT_NE(page.find(" data-pictures=\"pairs/00aa\" data-first=\"first.png\" data-first-size=\"1024x9000\" "
                        "data-second=\"second.png\" data-second-size=\"1024x9010\" data-map=\"map.png\" "
                        "data-map-size=\"1024x9000\" data-total=\"9216000\" "
                        "data-sizes-differ=\"sizes differ: 1024x9000 against 1024x9010\" data-regions=\"10,4000,3,2;0,0,1,1\" "
                        "data-approve=\"ortlan-compare --approve &#39;my report&#39; e a --only &#39;it&#39;\\&#39;&#39;s/page.png&#39;\">"),
              std::string::npos);
    // A new entry has no first picture and no map, so those attributes are absent, and the copy
    // keeps the bmp ending.
    EXPECT_NE(page.find(" data-pictures=\"pairs/00bb\" data-second=\"second.bmp\" data-second-size=\"7x5\" "
                        "data-approve=\"ortlan-compare --approve &#39;my report&#39; e a --only new.bmp\">"),
              std::string::npos);
    // Two of the three entries have pictures; the matched one has none and gets no button.
    EXPECT_EQ(count(page, "<button type=\"button\" class=\"view\" hidden>View</button>"), 2u);
    // The tall pair's four thumbnails are crops of 147 x 120; the new
    // picture's is whole.
    EXPECT_EQ(count(page, "<span class=\"crop\""), 4u);
    EXPECT_EQ(count(page, "width=\"147\" height=\"120\""), 4u);
    EXPECT_NE(page.find("<img src=\"pairs/00bb/second-small.png\" width=\"7\" height=\"5\""), std::string::npos);
    EXPECT_NE(page.find("<a href=\"pairs/00bb/second.bmp\">"), std::string::npos);
    // Without the folders there is no command to show.
    heading.folders.actual.clear();
    // One empty folder is enough to drop the command from every row, even though the expected
    // folder is still known.
    EXPECT_EQ(count(BuildHtmlReport({pair, added, same}, heading, "0123456789abcdef0123456789abcdef"), "data-approve"), 0u);
}

TEST(SettingsTextTest, SaysTheMethodItsThresholdsAndTheLimits)
{
    ComparisonOptions options;
    // Default options name the method alone; thresholds and limits that were not set are left out.
    EXPECT_EQ(SettingsText(SettingsOf(options)), "method exact");
    options.settings.method = CompareMethod::Tolerant;
    options.settings.luminance = 4;
    EXPECT_EQ(SettingsText(SettingsOf(options)), "method tolerant, luminance threshold 4");
    options.settings.method = CompareMethod::Neighbourhood;
    // A range of 0 is a value that was set and must be shown, unlike one that was left out.
    options.settings.range = 0;
    options.ignorePath = "m.bmp";
    options.maxUnmatched = 5;
    // Rates are held as whole hundredths of a percent, so 9905 reads as 99.05.
    options.minRateHundredths = 9905;
    EXPECT_EQ(SettingsText(SettingsOf(options)), "method neighbourhood, luminance threshold 4, range 0, ignore mask "
                                                 "m.bmp, at most 5 unmatched pixels, a match rate of at least 99.05 %");
    // Checks the padding of the fraction: 7 must read 0.07 and not 0.7, and a limit of 0 is still
    // written out.
    for (const auto& [hundredths, text] : {std::pair{10000, "100.00"}, {7, "0.07"}, {0, "0.00"}}) {
        RunSettings s;
        s.method = "exact";
        s.minRateHundredths = hundredths;
        EXPECT_EQ(SettingsText(s), std::string("method exact, a match rate of at least ") + text + " %");
    }
}

} // namespace
