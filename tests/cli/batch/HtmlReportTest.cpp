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

std::string sourceFile(const std::string& relative)
{
    return ReadText(std::string(ORTLAN_CLI_SOURCE_DIR) + "/" + relative);
}

std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(PageTemplateTest, FillsEachPlaceOnceAndNeverTheValues)
{
    EXPECT_EQ(FillPage("<p>{{a}} and {{b}}{{a}}</p>", {{"a", "{{b}}"}, {"b", "B"}}), "<p>{{b}} and B{{b}}</p>");
    EXPECT_EQ(FillPage("{{unknown}} {{a", {{"a", "x"}}), "{{unknown}} {{a");
    EXPECT_EQ(FillPage("", {{"a", "x"}}), "");
    EXPECT_EQ(FillPage("{{}}}", {{"", "E"}}), "E}");
}

TEST(HtmlReportTest, EmbedsItsFilesAndEscapesWhatComesFromOutside)
{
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
    EXPECT_EQ(count(page, nonce), 4u);
    EXPECT_EQ(count(page, "<script"), 1u);
    EXPECT_EQ(count(page, "<tbody>"), 1u);
    // The path in its parts, each ending after a '/'.
    EXPECT_NE(page.find("<td class=\"path\"><span>{{rows}}&lt;script&gt;alert(1)&lt;/</span><span>script&gt;\xEF\xBF\xBD.png"
                        "</span></td>"),
              std::string::npos);
    EXPECT_NE(page.find("<div class=\"message\">{{style}} &amp; &quot;quoted&quot;</div>"), std::string::npos);
    EXPECT_NE(page.find("<p class=\"origin\">{{nonce}} against &lt;b&gt;</p>"), std::string::npos);
    EXPECT_NE(page.find("<title>ortlan-compare: 1 of 2 entries need a look</title>"), std::string::npos);
    EXPECT_NE(page.find("<li class=\"error\"><b>1</b> error</li>"), std::string::npos);
    EXPECT_NE(page.find("<li><b>2</b> other files skipped</li>"), std::string::npos);
    EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
}

TEST(SettingsTextTest, SaysTheMethodItsThresholdsAndTheLimits)
{
    ComparisonOptions options;
    EXPECT_EQ(SettingsText(SettingsOf(options)), "method exact");
    options.settings.method = CompareMethod::Tolerant;
    options.settings.luminance = 4;
    EXPECT_EQ(SettingsText(SettingsOf(options)), "method tolerant, luminance threshold 4");
    options.settings.method = CompareMethod::Neighbourhood;
    options.settings.range = 0;
    options.ignorePath = "m.bmp";
    options.maxUnmatched = 5;
    options.minRateHundredths = 9905;
    EXPECT_EQ(SettingsText(SettingsOf(options)), "method neighbourhood, luminance threshold 4, range 0, ignore mask "
                                                 "m.bmp, at most 5 unmatched pixels, a match rate of at least 99.05 %");
    for (const auto& [hundredths, text] : {std::pair{10000, "100.00"}, {7, "0.07"}, {0, "0.00"}}) {
        RunSettings s;
        s.method = "exact";
        s.minRateHundredths = hundredths;
        EXPECT_EQ(SettingsText(s), std::string("method exact, a match rate of at least ") + text + " %");
    }
}

} // namespace
