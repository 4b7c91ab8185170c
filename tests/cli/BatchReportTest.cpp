// The HTML report opened in headless Chromium as a person would open it,
// from the file system: the table's rows sorted and filtered as the address
// asks, a differing pair's four pictures loaded; and a suite of hostile file
// names that must come out as text in the HTML, the JSON and the XML. Each
// test leaves a screenshot in the build folder for people to look at.

#include <cstdio>
#include <filesystem>
#include <regex>

#include "BatchFixture.h"

namespace {

#ifdef ORTLAN_CHROMIUM
// Chromium without a display, a sandbox (the tests may run as root) or a
// profile of the user's; `what` is --dump-dom or --screenshot=PATH.
std::string Chromium(const std::string& what, const std::string& url, const std::string& windowSize)
{
    TempDir profile;
    const std::string command = std::string(ORTLAN_CHROMIUM) +
                                " --headless=new --no-sandbox --disable-gpu --hide-scrollbars --no-first-run"
                                " --user-data-dir='" + profile.path() + "' --window-size=" + windowSize +
                                " --virtual-time-budget=10000 " + what + " '" + url + "' 2>/dev/null";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[65536];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, got);
        ::pclose(pipe);
    }
    return out;
}
#endif

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// The opening tags of the table's rows, in the order the page shows them.
std::vector<std::string> RowTags(const std::string& dom)
{
    std::vector<std::string> rows;
    const std::regex row("<tr class=\"[a-z]+\"[^>]*>");
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), row); it != std::sregex_iterator(); ++it)
        rows.push_back(it->str());
    return rows;
}

std::string Attribute(const std::string& tag, const std::string& name)
{
    const std::size_t at = tag.find(" " + name + "=\"");
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + name.size() + 3;
    return tag.substr(start, tag.find('"', start) - start);
}

using BatchReportTest = BatchFixture;

TEST_F(BatchReportTest, OpensInChromiumSortedFilteredWithTheFourPicturesOfAFailingPair)
{
#ifndef ORTLAN_CHROMIUM
    GTEST_SKIP() << "Chromium (Debian's chromium) is not installed";
#else
    // Three differing pairs, 1, 2 and 3 pixels apart, larger pictures so the
    // thumbnails show something; two matched; one missing; one error.
    const int w = 64, h = 48;
    const std::vector<Rgba> base = RgbaGradient(w, h, true);
    for (int n = 1; n <= 3; ++n) {
        std::vector<Rgba> changed = base;
        for (int k = 0; k < n; ++k)
            changed[static_cast<std::size_t>(k * 300 + n)].b ^= 0x80;
        const std::string name = std::string("screens/shot-") + std::to_string(n) + ".png";
        inExpected(name, PngBytes(w, h, base));
        inActual(name, PngBytes(w, h, changed));
    }
    samePair("screens/same-a.png");
    samePair("screens/same-b.bmp", false);
    inExpected("screens/gone.png", Picture());
    inExpected("screens/broken.png", Picture());
    inActual("screens/broken.png", std::vector<uint8_t>(30, 'x'));
    const std::string report = path("report");
    const ProcessResult r = RunCompare(batchArgs({"--report", report, "-s"}));
    ASSERT_EQ(r.status, 2) << r.err;

    const std::string url = "file://" + report + "/index.html#failures&sort=unmatched-desc";
    const std::string dom = Chromium("--dump-dom", url, "1400,1600");
    ASSERT_FALSE(dom.empty()) << "Chromium printed nothing";
    EXPECT_EQ(Count(dom, "<script"), 1u);
    EXPECT_NE(dom.find("Showing 5 of 7 entries"), std::string::npos);

    const std::vector<std::string> rows = RowTags(dom);
    std::vector<std::string> order;
    for (const std::string& row : rows)
        order.push_back(Attribute(row, "data-status") + " " + Attribute(row, "data-unmatched") +
                        (row.find(" hidden") != std::string::npos ? " hidden" : ""));
    // Entries without a count come after every count.
    EXPECT_EQ(order, (std::vector<std::string>{"differ 3", "differ 2", "differ 1", "matched 0 hidden",
                                               "matched 0 hidden", "error ", "missing "}));

    // The first row's four pictures, loaded, each linking to its full-size file.
    const std::size_t first = dom.find(rows.at(0));
    const std::string cell = dom.substr(first, dom.find("</tr>", first) - first);
    const std::regex image("<a href=\"([^\"]+)\"[^>]*><img src=\"([^\"]+)\"[^>]*alt=\"([a-z]+)\" class=\"([a-z ]*)\"");
    std::vector<std::string> seen;
    for (auto it = std::sregex_iterator(cell.begin(), cell.end(), image); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        seen.push_back(m[3].str() + " " + m[4].str());
        EXPECT_TRUE(std::filesystem::is_regular_file(report + "/" + m[1].str())) << m[1];
        EXPECT_TRUE(std::filesystem::is_regular_file(report + "/" + m[2].str())) << m[2];
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"first loaded", "second loaded", "map loaded", "masked loaded"}))
        << cell;
    EXPECT_NE(cell.find("class=\"flip\""), std::string::npos);
    EXPECT_NE(dom.find("broken.png: neither a PNG nor a BMP file: BMP File Header異常 3"), std::string::npos);

    const std::string screenshot = std::string(ORTLAN_TEST_OUTPUT_DIR) + "/ortlan-batch-report.png";
    std::filesystem::remove(screenshot);
    Chromium("--screenshot=" + screenshot, url, "1400,900");
    const DecodedPicture shot = DecodePicture(screenshot);
    EXPECT_EQ(shot.width, 1400);
    EXPECT_EQ(shot.height, 900);
#endif
}

// File names are data: markup, quotes, a line feed, bytes that are not
// UTF-8, an ampersand entity and a name that looks like an option.
const std::vector<std::string> kHostileNames = {
    "<script>alert(1)</script>.png",
    "\"quoted\" & 'single'.png",
    "line\nfeed.png",
    std::string("bad-\xff\xfe-bytes.png"),
    "&amp;lt;entity.png",
    "-j4.png",
    "<img src=x onerror=alert(2)>.bmp",
    "日本語の名前.png",
};

// What a name must read as once escaped and read back: bytes that are not
// UTF-8 become U+FFFD.
std::string Shown(const std::string& name)
{
    std::string shown = name;
    const std::string bad("\xff\xfe");
    if (const std::size_t at = shown.find(bad); at != std::string::npos)
        shown.replace(at, bad.size(), "\xEF\xBF\xBD\xEF\xBF\xBD");
    return shown;
}

TEST_F(BatchReportTest, HostileNamesStayTextInTheJsonTheXmlAndTheHtml)
{
    for (std::size_t i = 0; i < kHostileNames.size(); ++i) {
        const bool png = kHostileNames[i].find(".bmp") == std::string::npos;
        differingPair("hostile/" + kHostileNames[i], png, static_cast<unsigned>(i));
    }
    inExpected("hostile/<b>only here</b>.png", Picture());
    const std::string report = path("report");
    const ProcessResult r = RunCompare(batchArgs({"--report", report, "--junit", path("junit.xml")}));
    ASSERT_EQ(r.status, 1) << r.err;

    std::vector<std::string> paths;
    for (const JsonValue& line : ParseLines(r.out))
        paths.push_back(line["path"].text);
    std::vector<std::string> expectedPaths = {"hostile/<b>only here</b>.png"};
    for (const std::string& name : kHostileNames)
        expectedPaths.push_back("hostile/" + Shown(name));
    std::sort(expectedPaths.begin(), expectedPaths.end());
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, expectedPaths);

    const std::string xml = ReadText(path("junit.xml"));
    EXPECT_EQ(xml.find("<script"), std::string::npos);
    EXPECT_EQ(xml.find("<img"), std::string::npos);
    // The folder is the test case's class, the file's name its name (the
    // name with a slash is a folder and a file).
    EXPECT_NE(xml.find("classname=\"hostile/&lt;script&gt;alert(1)&lt;\" name=\"script&gt;.png\""), std::string::npos);
    EXPECT_NE(xml.find("classname=\"hostile\" name=\"line&#10;feed.png\""), std::string::npos);
#ifdef ORTLAN_XMLLINT
    EXPECT_EQ(std::system((std::string(ORTLAN_XMLLINT) + " --noout --schema " + ORTLAN_JUNIT_SCHEMA + " '" +
                           path("junit.xml") + "' > /dev/null 2>&1")
                              .c_str()),
              0);
#endif

    // Four pictures of each pair, and the one of the missing entry.
    const std::size_t pictures = 4 * kHostileNames.size() + 1;
    const std::string html = ReadText(report + "/index.html");
    EXPECT_EQ(Count(html, "<script"), 1u);
    EXPECT_EQ(Count(html, "<img"), pictures);
#ifdef ORTLAN_CHROMIUM
    const std::string url = "file://" + report + "/index.html";
    const std::string dom = Chromium("--dump-dom", url, "1400,2400");
    ASSERT_FALSE(dom.empty()) << "Chromium printed nothing";
    EXPECT_EQ(Count(dom, "<script"), 1u);
    EXPECT_EQ(Count(dom, "<img"), pictures);
    EXPECT_EQ(Count(dom, "<b>only here"), 0u);
    // Every name as a text of its own in a path cell, in parts that end
    // after a '/'.
    for (const std::string& shown : expectedPaths) {
        std::string text = "<span>";
        for (const char c : shown)
            text += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : c == '/' ? "/</span><span>" : std::string(1, c);
        EXPECT_NE(dom.find("<td class=\"path\">" + text + "</span></td>"), std::string::npos) << text;
    }
    EXPECT_EQ(Count(dom, "class=\"loaded\""), pictures);
    const std::string screenshot = std::string(ORTLAN_TEST_OUTPUT_DIR) + "/ortlan-batch-hostile-names.png";
    std::filesystem::remove(screenshot);
    Chromium("--screenshot=" + screenshot, url, "1400,1000");
    EXPECT_TRUE(std::filesystem::is_regular_file(screenshot));
#endif
}

} // namespace
