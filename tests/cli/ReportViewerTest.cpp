// The report's full-size viewer and its table, used in headless Chromium
// with the mouse and the keys: every mode on a pair with a known change
// (what each pane shows, read back from screenshots, where the divider
// stands, which picture the flip shows), the files' own pixel values at 1:1
// and as squares at 16x, next and previous and Escape back to the table
// where it was, the table on one line of pictures per row at three widths,
// the page with its script disabled and over HTTP, and hostile names with
// the command that approves them run as a person would paste it. Each test
// leaves screenshots in the build folder for people to look at.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "BatchFixture.h"
#include "HeadlessBrowser.h"
#include "LocalWebServer.h"

namespace {

#ifdef ORTLAN_CHROMIUM

using Json = nlohmann::json;

constexpr int kWindowWidth = 1400;
constexpr int kWindowHeight = 900;

// The pair of a known change: the gradient of RgbaGradient (pixel (x, y) is
// red x, green y, blue x + y), and the same with a band of magenta across
// columns kBandLeft to kBandRight - 1.
constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr int kBandLeft = 32;
constexpr int kBandRight = 64;
const Rgba kMagenta{255, 0, 255, 255};

Rgba firstPixel(int x, int y)
{
    return {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x + y), 255};
}

Rgba secondPixel(int x, int y)
{
    return x >= kBandLeft && x < kBandRight ? kMagenta : firstPixel(x, y);
}

std::vector<Rgba> pictureOf(Rgba (*pixel)(int, int))
{
    std::vector<Rgba> pixels;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            pixels.push_back(pixel(x, y));
    return pixels;
}

struct Rect {
    double left = 0, top = 0, width = 0, height = 0;
    double right() const { return left + width; }
    double bottom() const { return top + height; }
};

// A screenshot read back, its pixels as red, green, blue.
class Screen {
public:
    explicit Screen(const std::string& path) : m_picture(DecodePicture(path)) {}
    int width() const { return m_picture.width; }
    Rgba at(double x, double y) const
    {
        const int px = static_cast<int>(x), py = static_cast<int>(y);
        if (px < 0 || py < 0 || px >= m_picture.width || py >= m_picture.height)
            return {0, 0, 0, 0};
        const uint8_t* p = m_picture.bytes.data() +
                           (static_cast<std::size_t>(py) * m_picture.width + px) * m_picture.bytesPerPixel;
        return {p[2], p[1], p[0], 255};
    }

private:
    DecodedPicture m_picture;
};

std::string Text(const Rgba& p)
{
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

bool Near(const Rgba& a, const Rgba& b, int within)
{
    return std::abs(a.r - b.r) <= within && std::abs(a.g - b.g) <= within && std::abs(a.b - b.b) <= within;
}

class ReportViewerTest : public BatchFixture {
protected:
    // Runs the batch with a report; the page's address.
    std::string report(std::vector<std::string> options = {}, int status = 1)
    {
        options.insert(options.end(), {"--report", path("report"), "-s"});
        const ProcessResult r = RunCompare(batchArgs(options));
        EXPECT_EQ(r.status, status) << r.err;
        return "file://" + path("report") + "/index.html";
    }

    // The known pair, as "pair.png", and what else a test adds.
    void knownPair()
    {
        inExpected("pair.png", PngBytes(kWidth, kHeight, pictureOf(firstPixel)));
        inActual("pair.png", PngBytes(kWidth, kHeight, pictureOf(secondPixel)));
    }

    static std::string shotPath(const std::string& name)
    {
        return std::string(ORTLAN_TEST_OUTPUT_DIR) + "/" + name;
    }

    static Screen shoot(HeadlessBrowser& browser, const std::string& name)
    {
        const std::string file = shotPath(name);
        std::filesystem::remove(file);
        browser.screenshot(file);
        return Screen(file);
    }

    static Rect rectOf(HeadlessBrowser& browser, const std::string& element)
    {
        const Json r = browser.evaluate("(() => { const b = (" + element +
                                        ").getBoundingClientRect(); return [b.left, b.top, b.width, b.height]; })()");
        if (!r.is_array() || r.size() != 4)
            return {};
        return {r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>()};
    }

    static std::string text(HeadlessBrowser& browser, const std::string& expression)
    {
        const Json value = browser.evaluate(expression);
        return value.is_string() ? value.get<std::string>() : value.dump();
    }

    // Selects the View button of the row of `relative`.
    static void view(HeadlessBrowser& browser, const std::string& relative)
    {
        const std::string button = "Array.from(document.querySelectorAll('#entries tbody tr')).find(r => "
                                   "r.cells[0].textContent === " + Json(relative).dump() + ").querySelector('button.view')";
        browser.evaluate("(" + button + ").scrollIntoView({block: 'center'})");
        const Rect r = rectOf(browser, button);
        browser.click(r.left + r.width / 2, r.top + r.height / 2);
    }
};

// Where picture pixel (x, y) of a layer lies on the screen: its middle.
struct Mapping {
    Rect layer;
    double scale = 1;
    double x(double px) const { return layer.left + (px + 0.5) * scale; }
    double y(double py) const { return layer.top + (py + 0.5) * scale; }
};

Mapping mappingOf(HeadlessBrowser& browser, const std::string& layer)
{
    Mapping m;
    const Json r = browser.evaluate("(() => { const b = (" + layer +
                                    ").getBoundingClientRect(); return [b.left, b.top, b.width, b.height]; })()");
    if (r.is_array() && r.size() == 4)
        m.layer = {r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>()};
    m.scale = m.layer.width / kWidth;
    return m;
}

const char* kFirstLayer = "document.querySelectorAll('#v-stage .v-layer')[0]";
const char* kSecondLayer = "document.querySelectorAll('#v-stage .v-layer')[1]";

TEST_F(ReportViewerTest, EveryModeShowsTheKnownChange)
{
    knownPair();
    HeadlessBrowser browser(ORTLAN_CHROMIUM, kWindowWidth, kWindowHeight);
    browser.open(report());
    view(browser, "pair.png");
    ASSERT_EQ(text(browser, "document.getElementById('viewer').hidden"), "false");
    EXPECT_EQ(text(browser, "document.getElementById('v-path').textContent"), "pair.png");
    EXPECT_NE(text(browser, "document.getElementById('v-facts').textContent")
                  .find("first 96\u00d764 \u00b7 second 96\u00d764 \u00b7 2,048 of 6,144 pixels unmatched (match rate "
                        "66.66 %) \u00b7 method exact"),
              std::string::npos);

    // Copy puts the entry's approving command, as the row holds it, on the
    // clipboard (the clipboard's writer stood in for: a headless browser
    // has none to read back).
    browser.evaluate("navigator.clipboard.writeText = t => { window.copied = t; return Promise.resolve(); }");
    const Rect copy = rectOf(browser, "document.getElementById('v-copy')");
    browser.click(copy.left + copy.width / 2, copy.top + copy.height / 2);
    browser.settle();
    const std::string command = text(browser, "window.copied");
    EXPECT_EQ(command, text(browser, "document.querySelector('#entries tbody tr').dataset.approve"));
    EXPECT_TRUE(command.starts_with("ortlan-compare --approve " + path("report") + " ") &&
                command.ends_with(" --only pair.png"))
        << command;
    EXPECT_EQ(text(browser, "document.getElementById('v-copied').textContent"), "Copied");
    const Rect copied = rectOf(browser, "document.getElementById('v-copy')");
    EXPECT_EQ(std::vector<double>({copy.left, copy.top}), std::vector<double>({copied.left, copied.top}));

    // 2-up: the first picture in one pane, the second in the other, at the
    // same place and scale.
    EXPECT_EQ(text(browser, "document.querySelectorAll('#v-stage .v-pane').length"), "2");
    Mapping left = mappingOf(browser, kFirstLayer), right = mappingOf(browser, kSecondLayer);
    EXPECT_DOUBLE_EQ(left.scale, right.scale);
    EXPECT_DOUBLE_EQ(left.layer.top, right.layer.top);
    Screen screen = shoot(browser, "ortlan-viewer-2up.png");
    for (const auto& [x, y] : {std::pair{5, 7}, {40, 30}, {70, 60}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_EQ(Text(screen.at(left.x(x), left.y(y))), Text(firstPixel(x, y)));
        EXPECT_EQ(Text(screen.at(right.x(x), right.y(y))), Text(secondPixel(x, y)));
    }

    // Swipe: the divider dragged to column 48, the middle of the band; the
    // first picture left of it, the second right of it.
    browser.key("2");
    EXPECT_EQ(text(browser, "document.querySelector('[data-mode=swipe]').getAttribute('aria-pressed')"), "true");
    const Mapping swipe = mappingOf(browser, kFirstLayer);
    const Rect divider = rectOf(browser, "document.querySelector('.v-divider')");
    const double to = swipe.layer.left + 48 * swipe.scale;
    browser.drag(divider.left + divider.width / 2, swipe.y(10), to, swipe.y(40));
    const Rect moved = rectOf(browser, "document.querySelector('.v-divider')");
    EXPECT_NEAR(moved.left + moved.width / 2, to, 1.0);
    screen = shoot(browser, "ortlan-viewer-swipe.png");
    EXPECT_EQ(Text(screen.at(swipe.x(44), swipe.y(20))), Text(firstPixel(44, 20)));
    EXPECT_EQ(Text(screen.at(swipe.x(52), swipe.y(20))), Text(kMagenta));
    EXPECT_EQ(Text(screen.at(swipe.x(20), swipe.y(20))), Text(firstPixel(20, 20)));

    // Blend: the second over the first at the opacity of the slider.
    browser.key("3");
    const auto blendAt = [&](int percent) {
        browser.evaluate("(() => { const s = document.getElementById('v-opacity'); s.value = " +
                         std::to_string(percent) + "; s.dispatchEvent(new Event('input')); })()");
        browser.settle();
        const Mapping m = mappingOf(browser, kFirstLayer);
        return shoot(browser, "ortlan-viewer-blend.png").at(m.x(40), m.y(10));
    };
    EXPECT_EQ(Text(blendAt(100)), Text(kMagenta));
    EXPECT_EQ(Text(blendAt(0)), Text(firstPixel(40, 10)));
    EXPECT_TRUE(Near(blendAt(50), {148, 5, 152, 255}, 3)) << Text(blendAt(50));

    // Flip: the same place shows the second, then the first; the button
    // does not move when it is clicked.
    browser.key("4");
    const Mapping flip = mappingOf(browser, kFirstLayer);
    const Rect button = rectOf(browser, "document.getElementById('v-flip')");
    browser.click(button.left + button.width / 2, button.top + button.height / 2);
    const Rect after = rectOf(browser, "document.getElementById('v-flip')");
    EXPECT_EQ(std::vector<double>({button.left, button.top, button.width}), std::vector<double>({after.left, after.top, after.width}));
    screen = shoot(browser, "ortlan-viewer-flip.png");
    EXPECT_EQ(Text(screen.at(flip.x(40), flip.y(10))), Text(kMagenta));
    EXPECT_EQ(text(browser, "document.querySelector('#v-stage .v-label').textContent"), "second");
    browser.click(flip.x(10), flip.y(10)); // a click on the picture flips back
    EXPECT_EQ(Text(shoot(browser, "ortlan-viewer-flip-back.png").at(flip.x(40), flip.y(10))), Text(firstPixel(40, 10)));
    browser.key(" ");
    EXPECT_EQ(Text(shoot(browser, "ortlan-viewer-flip.png").at(flip.x(40), flip.y(10))), Text(kMagenta));

    // Difference: the band black in the map over a faded first picture, the
    // region boxed around it.
    browser.key("5");
    const Mapping difference = mappingOf(browser, kFirstLayer);
    screen = shoot(browser, "ortlan-viewer-difference.png");
    EXPECT_EQ(Text(screen.at(difference.x(40), difference.y(10))), "0,0,0");
    const Rgba faded = screen.at(difference.x(10), difference.y(10));
    EXPECT_GT(faded.r + faded.g + faded.b, 3 * 150) << Text(faded);
    ASSERT_EQ(text(browser, "document.querySelectorAll('.v-box').length"), "1");
    const Rect box = rectOf(browser, "document.querySelector('.v-box')");
    EXPECT_LE(box.left, difference.layer.left + kBandLeft * difference.scale);
    EXPECT_GE(box.right(), difference.layer.left + kBandRight * difference.scale);
    EXPECT_LE(box.top, difference.layer.top);
    EXPECT_GE(box.bottom(), difference.layer.top + kHeight * difference.scale);
}

TEST_F(ReportViewerTest, ZoomShowsTheFilesPixelValuesAtOneToOneAndSquaresAt16)
{
    knownPair();
    HeadlessBrowser browser(ORTLAN_CHROMIUM, kWindowWidth, kWindowHeight);
    browser.open(report());
    view(browser, "pair.png");
    browser.key("0");
    EXPECT_EQ(text(browser, "document.getElementById('v-zoom').textContent"), "100 %");
    Mapping first = mappingOf(browser, kFirstLayer), second = mappingOf(browser, kSecondLayer);
    ASSERT_DOUBLE_EQ(first.scale, 1.0);
    Screen screen = shoot(browser, "ortlan-viewer-zoom-100.png");
    // Every pixel of both pictures, as the files hold it.
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            wrong += !(screen.at(first.x(x), first.y(y)) == firstPixel(x, y)) +
                     !(screen.at(second.x(x), second.y(y)) == secondPixel(x, y));
    EXPECT_EQ(wrong, 0);

    for (int i = 0; i < 4; ++i)
        browser.key("+");
    EXPECT_EQ(text(browser, "document.getElementById('v-zoom').textContent"), "1600 %");
    first = mappingOf(browser, kFirstLayer);
    ASSERT_DOUBLE_EQ(first.scale, 16.0);
    screen = shoot(browser, "ortlan-viewer-zoom-1600.png");
    // A picture pixel in sight: a square of 16 x 16 screen pixels of its
    // value, its neighbours' values beside it, nothing smoothed.
    const Rect pane = rectOf(browser, "document.querySelector('#v-stage .v-pane')");
    const int px = static_cast<int>((pane.left + pane.width / 2 - first.layer.left) / 16);
    const int py = static_cast<int>((pane.top + pane.height / 2 - first.layer.top) / 16);
    const double sx = first.layer.left + px * 16, sy = first.layer.top + py * 16;
    for (int dy = 0; dy < 16; ++dy)
        for (int dx = 0; dx < 16; ++dx)
            ASSERT_EQ(Text(screen.at(sx + dx, sy + dy)), Text(firstPixel(px, py))) << dx << "," << dy;
    EXPECT_EQ(Text(screen.at(sx + 16, sy)), Text(firstPixel(px + 1, py)));
    EXPECT_EQ(Text(screen.at(sx, sy - 1)), Text(firstPixel(px, py - 1)));

    // Panning by the arrow keys moves the picture by whole pixels.
    browser.key("ArrowRight");
    EXPECT_DOUBLE_EQ(mappingOf(browser, kFirstLayer).layer.left, first.layer.left - 64);
}

TEST_F(ReportViewerTest, KeysGoToTheNextAndPreviousEntryAndEscapeBackToTheTableWhereItWas)
{
    for (int i = 0; i < 30; ++i)
        samePair("matched-" + std::to_string(100 + i) + ".png", true, static_cast<unsigned>(i));
    for (const char* name : {"p1.png", "p2.png", "p3.png"})
        differingPair(name);
    inActual("p4-new.png", Picture());
    HeadlessBrowser browser(ORTLAN_CHROMIUM, kWindowWidth, kWindowHeight);
    browser.open(report());
    view(browser, "p2.png");
    const std::string scrolled = text(browser, "String(window.scrollY)");
    const auto path = [&] { return text(browser, "document.getElementById('v-path').textContent"); };
    EXPECT_EQ(path(), "p2.png");
    EXPECT_NE(text(browser, "location.hash").find("view="), std::string::npos);
    browser.key("n");
    EXPECT_EQ(path(), "p3.png");
    browser.key("PageDown");
    EXPECT_EQ(path(), "p4-new.png");
    // A new entry: its one picture, the modes unavailable.
    EXPECT_EQ(text(browser, "document.querySelectorAll('#v-stage .v-layer').length"), "1");
    EXPECT_EQ(text(browser, "document.querySelector('[data-mode=swipe]').disabled"), "true");
    shoot(browser, "ortlan-viewer-new-entry.png");
    browser.key("n"); // the last one: it stays
    EXPECT_EQ(path(), "p4-new.png");
    EXPECT_EQ(text(browser, "document.getElementById('v-next').disabled"), "true");
    for (const char* key : {"p", "PageUp", "p"})
        browser.key(key);
    EXPECT_EQ(path(), "p1.png");
    browser.key("n");
    EXPECT_EQ(path(), "p2.png");

    browser.key("Escape");
    EXPECT_EQ(text(browser, "document.getElementById('viewer').hidden"), "true");
    EXPECT_EQ(text(browser, "String(window.scrollY)"), scrolled);
    EXPECT_EQ(text(browser, "document.activeElement.closest('tr').cells[0].textContent"), "p2.png");
    EXPECT_EQ(text(browser, "location.hash").find("view="), std::string::npos);
}

// Rows whose pictures do not all stand on one line, and path parts broken
// inside, at the window's width.
const char* kLayoutProblems = R"((() => {
  const problems = [];
  for (const row of document.querySelectorAll('#entries tbody tr:not([hidden])')) {
    const cell = row.cells[4].getBoundingClientRect();
    const tops = new Set(Array.from(row.querySelectorAll('figure')).map(f => Math.round(f.getBoundingClientRect().top)));
    if (tops.size > 1) problems.push(row.cells[0].textContent + ': pictures on ' + tops.size + ' lines');
    for (const f of row.querySelectorAll('figure'))
      if (f.getBoundingClientRect().right > cell.right + 0.5) problems.push(row.cells[0].textContent + ': a picture past its cell');
    for (const part of row.cells[0].querySelectorAll('span'))
      if (part.getClientRects().length !== 1 || part.getBoundingClientRect().height > 24)
        problems.push(row.cells[0].textContent + ': "' + part.textContent + '" broken');
  }
  return problems.join('\n');
})())";

TEST_F(ReportViewerTest, TheTableKeepsOneLineOfPicturesPerRowAtEveryWidthAndFilter)
{
    knownPair();
    for (const char* name : {"screens/desktop/checkout/payment-confirmation-dialog.png",
                             "screens/mobile/settings/notifications/quiet-hours-schedule-editor.png",
                             "reference.png"})
        differingPair(name);
    samePair("screens/desktop/home.png");
    inExpected("screens/removed/legacy-banner.png", Picture());
    inActual("screens/added/onboarding-step-three.png", Picture());
    inExpected("broken.png", Picture());
    inActual("broken.png", std::vector<uint8_t>(30, 'x'));
    // A page far taller than wide: its thumbnails are a crop, and say so.
    const std::vector<Rgba> page = RgbaGradient(64, 2000, true);
    std::vector<Rgba> changedPage = page;
    changedPage[64 * 1500 + 10].g ^= 0x80;
    inExpected("screens/long-page.png", PngBytes(64, 2000, page));
    inActual("screens/long-page.png", PngBytes(64, 2000, changedPage));
    const std::string url = report({}, 2);

    for (const int width : {1280, 1400, 1920}) {
        SCOPED_TRACE(width);
        HeadlessBrowser browser(ORTLAN_CHROMIUM, width, kWindowHeight);
        for (const char* view : {"", "#failures"}) {
            browser.open(url + view);
            EXPECT_EQ(text(browser, kLayoutProblems), "") << view;
        }
        EXPECT_EQ(text(browser, "document.querySelectorAll('.crop').length"), "4");
        // The flip button of a row does not move when it flips.
        const std::string flip = "document.querySelector('button.flip')";
        const Rect before = rectOf(browser, flip);
        browser.click(before.left + before.width / 2, before.top + before.height / 2);
        const Rect after = rectOf(browser, flip);
        EXPECT_EQ(std::vector<double>({before.left, before.top}), std::vector<double>({after.left, after.top}));
        EXPECT_NE(text(browser, "document.querySelector('figure.flipped img').getAttribute('src')").find("second-small.png"),
                  std::string::npos);
        shoot(browser, "ortlan-report-" + std::to_string(width) + ".png");
    }
}

// A picture that grew: the same pixels where both have them, yet it fails.
// The table and the viewer say both sizes; 2-up shows each picture whole at
// one scale.
TEST_F(ReportViewerTest, ASizeChangeShowsBothSizesInTheTableAndTheViewer)
{
    constexpr int kTaller = 80;
    inExpected("grown.png", PngBytes(kWidth, kHeight, RgbaGradient(kWidth, kHeight)));
    inActual("grown.png", PngBytes(kWidth, kTaller, RgbaGradient(kWidth, kTaller)));
    HeadlessBrowser browser(ORTLAN_CHROMIUM, kWindowWidth, kWindowHeight);
    browser.open(report());
    EXPECT_EQ(text(browser, "document.querySelector('#entries tbody tr .message').textContent"),
              "sizes differ: 96x64 against 96x80");
    EXPECT_EQ(text(browser, kLayoutProblems), "");
    view(browser, "grown.png");
    EXPECT_EQ(text(browser, "document.getElementById('v-facts').textContent"),
              "sizes differ: 96x64 against 96x80 \u00b7 0 of 6,144 pixels of the area both share unmatched (match rate "
              "100.00 %) \u00b7 method exact");
    const Mapping first = mappingOf(browser, kFirstLayer), second = mappingOf(browser, kSecondLayer);
    EXPECT_DOUBLE_EQ(first.scale, second.scale);
    EXPECT_DOUBLE_EQ(first.layer.height, kHeight * first.scale);
    EXPECT_DOUBLE_EQ(second.layer.height, kTaller * second.scale);
    const Screen screen = shoot(browser, "ortlan-viewer-size-change.png");
    EXPECT_EQ(Text(screen.at(second.x(40), second.y(75))), Text(RgbaGradient(kWidth, kTaller)[75 * kWidth + 40]));
}

TEST_F(ReportViewerTest, WithoutScriptTheSummaryTableThumbnailsAndLinksWork)
{
    knownPair();
    samePair("same.png");
    inExpected("gone.png", Picture());
    inActual("new.png", Picture());
    HeadlessBrowser browser(ORTLAN_CHROMIUM, kWindowWidth, kWindowHeight, false);
    browser.open(report());
    // The script did not run: what needs it stays out of sight.
    EXPECT_EQ(text(browser, "document.querySelector('.controls').hidden"), "true");
    EXPECT_EQ(text(browser, "document.getElementById('viewer').hidden"), "true");
    EXPECT_EQ(text(browser, "Array.from(document.querySelectorAll('button.view')).every(b => b.hidden)"), "true");
    EXPECT_NE(text(browser, "document.querySelector('.counts').textContent").find("4 entries1 matched1 differ1 missing1 new"),
              std::string::npos);
    EXPECT_EQ(text(browser, "document.querySelectorAll('#entries tbody tr').length"), "4");
    EXPECT_EQ(text(browser, "Array.from(document.images).filter(i => i.naturalWidth > 0).length"), "6");
    EXPECT_EQ(text(browser, kLayoutProblems), "");
    // Every thumbnail links to its full-size file in the report.
    const Json links = browser.evaluate("Array.from(document.querySelectorAll('figure a')).map(a => a.getAttribute('href'))");
    ASSERT_TRUE(links.is_array());
    EXPECT_EQ(links.size(), 6u);
    for (const Json& link : links)
        EXPECT_TRUE(std::filesystem::is_regular_file(path("report/" + link.get<std::string>()))) << link;
    shoot(browser, "ortlan-report-no-script.png");
}

// Published over HTTP, as a CI server would: the pictures load, the viewer
// shows the files, and the page asks for nothing the folder does not hold.
TEST_F(ReportViewerTest, OverHttpEverythingComesFromTheReportFolder)
{
    knownPair();
    inExpected("gone.png", Picture());
    inActual("new.png", Picture());
    report();
    LocalWebServer server(path("report"));
    ASSERT_NE(server.address(), "");
    HeadlessBrowser browser(ORTLAN_CHROMIUM, kWindowWidth, kWindowHeight);
    browser.open(server.address() + "index.html");
    EXPECT_EQ(text(browser, "Array.from(document.images).filter(i => i.naturalWidth > 0).length"), "6");
    view(browser, "pair.png");
    const Mapping left = mappingOf(browser, kFirstLayer), right = mappingOf(browser, kSecondLayer);
    const Screen screen = shoot(browser, "ortlan-viewer-over-http.png");
    EXPECT_EQ(Text(screen.at(left.x(40), left.y(10))), Text(firstPixel(40, 10)));
    EXPECT_EQ(Text(screen.at(right.x(40), right.y(10))), Text(kMagenta));
    std::vector<std::string> asked;
    for (const LocalWebServer::Request& r : server.requests()) {
        if (r.path == "/favicon.ico") // the browser's own question
            continue;
        EXPECT_EQ(r.status, 200) << r.path;
        asked.push_back(r.path);
    }
    // The page, the six thumbnails, and the pair's two files for 2-up.
    ASSERT_EQ(asked.size(), 9u);
    EXPECT_EQ(asked[0], "/index.html");
    for (std::size_t i = 1; i < asked.size(); ++i)
        EXPECT_TRUE(asked[i].starts_with("/pairs/")) << asked[i];
}

TEST_F(ReportViewerTest, HostileNamesStayTextInTheViewerAndItsCommandApprovesJustThatEntry)
{
    const std::vector<std::string> names = {
        "hostile/<script>alert(1)</script>.png", "hostile/\"quoted\" & 'single'.png", "hostile/$(touch pwned) `id`.png",
        "hostile/star*[x]?.png",                "hostile/line\nfeed.png",            "hostile/<img src=x onerror=alert(2)>.png",
        "hostile/日本語の名前.png"};
    for (std::size_t i = 0; i < names.size(); ++i)
        differingPair(names[i], true, static_cast<unsigned>(i));
    differingPair("hostile/star-other.png", true, 9); // what "star*[x]?.png" would match as a pattern
    std::vector<std::string> order = names;
    order.push_back("hostile/star-other.png");
    std::sort(order.begin(), order.end());
    HeadlessBrowser browser(ORTLAN_CHROMIUM, kWindowWidth, kWindowHeight);
    browser.open(report());
    std::vector<std::string> seen;
    view(browser, order.front());
    for (std::size_t i = 0; i < order.size(); ++i) {
        seen.push_back(text(browser, "document.getElementById('v-path').textContent"));
        EXPECT_EQ(text(browser, "document.querySelectorAll('script').length"), "1");
        EXPECT_EQ(text(browser, "document.querySelectorAll('[onerror], #entries b, #viewer img:not([src^=\"pairs/\"])').length"), "0");
        if (seen.back() == "hostile/line\nfeed.png") {
            // Its command is on two lines, both in sight.
            EXPECT_EQ(text(browser, "(() => { const c = document.getElementById('v-command'); "
                                    "return c.scrollHeight <= c.clientHeight; })()"),
                      "true");
            shoot(browser, "ortlan-viewer-hostile-names.png");
        }
        browser.key("n");
    }
    EXPECT_EQ(seen, order);

    // The commands, pasted into a shell, approve their entry and no other.
    for (const std::string name : {"hostile/star*[x]?.png", "hostile/$(touch pwned) `id`.png",
                                   "hostile/\"quoted\" & 'single'.png", "hostile/line\nfeed.png"}) {
        SCOPED_TRACE(name);
        const std::string command = text(browser, "document.querySelector('#entries tbody tr[data-approve]') && "
                                                  "Array.from(document.querySelectorAll('#entries tbody tr')).find(r => "
                                                  "r.cells[0].textContent === " + Json(name).dump() + ").dataset.approve");
        const std::string out = path("approved.txt");
        // The program as the command names it, from where the tests built it.
        const std::string program = std::filesystem::path(ORTLAN_COMPARE_PATH).parent_path().string();
        const int status = std::system(("cd '" + dir.path() + "' && PATH='" + program + "':\"$PATH\" && " + command +
                                        " > '" + out + "' 2>&1")
                                           .c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << "\n" << ReadText(out);
        std::string said = name; // as approving prints it: a line feed as a backslash and "n"
        if (const std::size_t feed = said.find('\n'); feed != std::string::npos)
            said.replace(feed, 1, "\\n");
        EXPECT_EQ(ReadText(out).substr(0, ReadText(out).find('\n')), "updated " + said) << ReadText(out);
        EXPECT_EQ(ReadText(expected + "/" + name), ReadText(actual + "/" + name));
    }
    EXPECT_FALSE(std::filesystem::exists(path("pwned")));
    EXPECT_NE(ReadText(expected + "/hostile/star-other.png"), ReadText(actual + "/hostile/star-other.png"));
}

#endif

} // namespace
