// The perceptual method streamed through the pass against the same method run
// over whole pictures in memory (perceptual::ComparePictures): the map, the
// counts, the anti-aliased pixels, the threshold curve, the smallest passing
// threshold, the regions and the first unmatched pixel. The detector reads
// two rows above and below each pixel in both images, so the cases are about
// the edges of blocks (blocks of one row up to the whole picture, one worker
// and several), PNG files read in order (their rows carried from block to
// block), the shared area of pictures of different sizes (windows end at its
// edge, not the picture's), rows neither file holds and an ignore mask.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "BmpBuilder.h"
#include "PngBuilder.h"
#include "analysis/PassAnalysis.h"
#include "analysis/RegionFinder.h"
#include "io/PictureSource.h"
#include "perceptual/ComparePerceptual.h"

namespace {

using perceptual::Metric;
using perceptual::Outcome;

// Dark shapes with shaded edges on a light ground, everything moved `shift`
// pixels to the right; the ground half transparent `withAlpha`.
std::vector<Rgba> Shapes(int width, int height, double shift, bool withAlpha)
{
    std::vector<Rgba> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int inside = 0;
            for (int s = 0; s < 16; ++s) {
                const double px = x + (s % 4 + 0.5) / 4 - shift;
                const double py = y + (s / 4 + 0.5) / 4;
                const bool disc = (px - 12) * (px - 12) + (py - 9) * (py - 9) <= 7.3 * 7.3;
                const bool line = std::fabs(px - 26 - py * 0.4) < 0.8;
                inside += disc || line;
            }
            const auto mix = [&](double ground, double shape) {
                return static_cast<uint8_t>(std::lround(ground + (shape - ground) * inside / 16.0));
            };
            pixels.push_back(Rgba{mix(250, 20), mix(245, 40), mix(240, 120), withAlpha ? mix(128, 255) : uint8_t{255}});
        }
    return pixels;
}

// The second rendering: moved a fraction of a pixel, with a few real changes
// (a dark dot, a pixel a little off) near the top and bottom edges.
std::vector<Rgba> Rerendered(int width, int height, bool withAlpha)
{
    std::vector<Rgba> pixels = Shapes(width, height, 0.4, withAlpha);
    const auto at = [&](int x, int y) -> Rgba& { return pixels[static_cast<std::size_t>(y) * width + x]; };
    at(3, height - 1) = Rgba{40, 40, 40, 255};
    at(width - 2, 0).g = static_cast<uint8_t>(at(width - 2, 0).g - 9);
    if (height > 4)
        at(1, 1) = Rgba{0, 0, 0, 255};
    return pixels;
}

// Pixels of three greys at random, `changed` in a hundred of them drawn
// again: many pixels differ, and whether one is anti-aliased turns on which
// of its neighbours and their neighbours hold the same bytes. Pixel (x, y)
// is the same in pictures of any size.
std::vector<Rgba> Speckled(int width, int height, int changed)
{
    const auto draw = [](int x, int y, unsigned salt) {
        std::seed_seq seed{x, y, static_cast<int>(salt)};
        std::mt19937 random(seed);
        return random();
    };
    const uint8_t greys[] = {30, 128, 230};
    std::vector<Rgba> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool again = static_cast<int>(draw(x, y, 1) % 100) < changed;
            const uint8_t grey = greys[draw(x, y, again ? 2 : 3) % 3];
            pixels.push_back(Rgba{grey, grey, grey, 255});
        }
    return pixels;
}

struct Picture {
    int width;
    int height;
    std::vector<Rgba> pixels;
    int kept = -1; // a BMP cut after this many stored rows: the rest read as black
};

struct Case {
    const char* name;
    Picture first;
    Picture second;
    bool png;       // PNG files (read in order), else BMP files
    bool withAlpha; // PNG files with alpha
};

// The bytes the pass reads: the engine's order, blue first, alpha last when
// `channels` is 4; black where a BMP cut short holds nothing (the first file
// is bottom-up, the second top-down).
std::vector<uint8_t> EngineBytes(const Picture& p, int channels, bool bottomUp)
{
    std::vector<uint8_t> bytes;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const Rgba c = p.pixels[static_cast<std::size_t>(y) * p.width + x];
            const bool held = p.kept < 0 || (bottomUp ? p.height - 1 - y : y) < p.kept;
            const uint8_t values[4] = {c.b, c.g, c.r, c.a};
            for (int k = 0; k < channels; ++k)
                bytes.push_back(held ? values[k] : uint8_t{0});
        }
    return bytes;
}

std::vector<uint8_t> FileBytes(const Picture& p, bool png, bool withAlpha, bool bottomUp)
{
    if (png)
        return PngBytes(p.width, p.height, p.pixels, PngBuild().withColour(withAlpha ? PngColour::RgbAlpha : PngColour::Rgb));
    std::vector<Bgr> bgr;
    for (const Rgba& c : p.pixels)
        bgr.push_back(Bgr{c.b, c.g, c.r});
    BmpOptions options = BmpOptions().withTopDown(!bottomUp);
    if (p.kept >= 0)
        options.withCutAt(54 + (static_cast<std::size_t>(p.width) * 3 + 3) / 4 * 4 * static_cast<std::size_t>(p.kept));
    return BmpBytes(p.width, p.height, bgr, options);
}

// The whole-picture figures, the ignored pixels left out.
struct Expected {
    std::vector<Outcome> outcomes;
    int64_t unmatched = 0;
    int64_t antialiased = 0;
    int64_t belowThreshold = 0;
    std::vector<int64_t> curve;
    std::optional<int32_t> smallestPassing;
    std::vector<Region> regions; // all of them, the largest first
    bool hasFirst = false;
    int32_t firstX = 0;
    int32_t firstY = 0;
};

int64_t UnmatchedKept(const std::vector<Outcome>& outcomes, const std::vector<uint8_t>& ignored)
{
    int64_t count = 0;
    for (std::size_t i = 0; i < outcomes.size(); ++i)
        count += outcomes[i] == Outcome::Unmatched && ignored[i] == 0;
    return count;
}

Expected ExpectedFor(const ImageDesc& first, const ImageDesc& second, const perceptual::Settings& settings,
                     const std::vector<uint8_t>& ignored, int32_t width, int32_t height)
{
    Expected e;
    perceptual::ComparePictures(first, second, settings, &e.outcomes);
    for (std::size_t i = 0; i < e.outcomes.size(); ++i) {
        if (ignored[i] != 0)
            continue;
        e.unmatched += e.outcomes[i] == Outcome::Unmatched;
        e.antialiased += e.outcomes[i] == Outcome::Antialiased;
        e.belowThreshold += e.outcomes[i] == Outcome::BelowThreshold;
    }
    // The curve and the smallest passing threshold from runs at those
    // thresholds; fewer pixels are unmatched at a larger one.
    const auto unmatchedAt = [&](int32_t step) {
        std::vector<Outcome> outcomes;
        perceptual::Settings at = settings;
        at.threshold = step;
        perceptual::ComparePictures(first, second, at, &outcomes);
        return UnmatchedKept(outcomes, ignored);
    };
    for (int32_t entry = 0; entry < perceptual::kCurveEntries; ++entry)
        e.curve.push_back(unmatchedAt(entry * perceptual::kStepsPerCurveEntry));
    if (e.curve.back() == 0) {
        int32_t low = -1, high = perceptual::kThresholdSteps; // unmatched at low, none at high
        while (high - low > 1) {
            const int32_t middle = (low + high) / 2;
            (unmatchedAt(middle) == 0 ? high : low) = middle;
        }
        e.smallestPassing = high;
    }
    std::vector<uint8_t> map(static_cast<std::size_t>(width) * height * 3, 1);
    for (std::size_t i = 0; i < e.outcomes.size(); ++i)
        if (e.outcomes[i] == Outcome::Unmatched && ignored[i] == 0) {
            std::fill_n(map.begin() + static_cast<std::ptrdiff_t>(3 * i), 3, uint8_t{0});
            if (!e.hasFirst) {
                e.hasFirst = true;
                e.firstX = static_cast<int32_t>(i % static_cast<std::size_t>(width));
                e.firstY = static_cast<int32_t>(i / static_cast<std::size_t>(width));
            }
        }
    e.regions = FindRegions(ImageDesc{map.data(), width, height, 3, 3 * width});
    std::stable_sort(e.regions.begin(), e.regions.end(), [](const Region& a, const Region& b) {
        return std::tie(b.pixels, a.y, a.x, a.width, a.height) < std::tie(a.pixels, b.y, b.x, b.width, b.height);
    });
    return e;
}

// Every map row the pass hands over, by its row, one flag a pixel: matched.
class MapRecorder final : public PassObserver {
public:
    void onStart(int32_t width, int32_t height, int) override
    {
        m_width = width;
        matched.assign(static_cast<std::size_t>(width) * height, 2);
    }
    void onBlock(const RowBlock& block, int) override
    {
        const std::lock_guard lock(m_mutex);
        for (int64_t i = 0; i < block.count; ++i)
            for (int32_t x = 0; x < block.mapWidth; ++x)
                matched[static_cast<std::size_t>((block.y0 + i) * m_width + x)] =
                    block.map.row(i)[int64_t{x} * block.bytesPerPixel];
    }
    std::vector<uint8_t> matched;

private:
    int32_t m_width = 0;
    std::mutex m_mutex;
};

TEST(PerceptualPassTest, MatchesTheWholePictureMethod)
{
    const auto shapes = [](int w, int h, bool alpha) { return Picture{w, h, Shapes(w, h, 0, alpha)}; };
    const auto rerendered = [](int w, int h, bool alpha) { return Picture{w, h, Rerendered(w, h, alpha)}; };
    Picture cutFirst = shapes(40, 26, false);
    cutFirst.kept = 9; // the bottom 9 rows
    Picture cutSecond = rerendered(40, 26, false);
    cutSecond.kept = 11; // the top 11 rows
    const Case cases[] = {
        {"PNG", shapes(40, 26, false), rerendered(40, 26, false), true, false},
        {"PNG with alpha", shapes(40, 26, true), rerendered(40, 26, true), true, true},
        {"first larger", shapes(44, 31, false), rerendered(40, 26, false), true, false},
        {"second larger, BMP", shapes(40, 26, false), rerendered(43, 29, false), false, false},
        {"one row", shapes(40, 1, false), rerendered(40, 1, false), true, false},
        {"two rows", shapes(40, 2, false), rerendered(40, 2, false), false, false},
        {"rows neither file holds", cutFirst, cutSecond, false, false},
        {"speckles, first larger", Picture{41, 27, Speckled(41, 27, 0)}, Picture{37, 23, Speckled(37, 23, 30)}, true,
         false},
        // Every pixel is next to the area's last row, where the first image
        // goes on.
        {"speckles, three rows shared", Picture{60, 7, Speckled(60, 7, 0)}, Picture{60, 3, Speckled(60, 3, 30)}, true,
         false},
    };
    const perceptual::Settings settingsList[] = {
        {Metric::Oklab, 100, false}, {Metric::Oklab, 100, true}, {Metric::Yiq, 100, false},
        {Metric::Yiq, 30, true},     {Metric::Oklab, 0, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const int channels = c.withAlpha ? 4 : 3;
        std::vector<uint8_t> firstBytes = EngineBytes(c.first, channels, true);
        std::vector<uint8_t> secondBytes = EngineBytes(c.second, channels, false);
        const ImageDesc firstDesc{firstBytes.data(), c.first.width, c.first.height, channels, c.first.width * channels};
        const ImageDesc secondDesc{secondBytes.data(), c.second.width, c.second.height, channels,
                                   c.second.width * channels};
        const std::string firstPath = dir.write("first", FileBytes(c.first, c.png, c.withAlpha, true));
        const std::string secondPath = dir.write("second", FileBytes(c.second, c.png, c.withAlpha, false));
        const int32_t width = std::min(c.first.width, c.second.width);
        const int32_t height = std::min(c.first.height, c.second.height);
        // The mask leaves out a band across the disc's edge and scattered pixels.
        std::vector<Bgr> maskPixels(static_cast<std::size_t>(width) * height, Bgr{255, 255, 255});
        std::vector<uint8_t> ignored(maskPixels.size(), 0);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if ((x >= 4 && x < 7) || (x * 7 + y * 3) % 11 == 0) {
                    maskPixels[static_cast<std::size_t>(y) * width + x] = Bgr{0, 0, 0};
                    ignored[static_cast<std::size_t>(y) * width + x] = 1;
                }
        const std::string maskPath = dir.write("mask.bmp", BmpBytes(width, height, maskPixels));
        for (const bool masked : {false, true}) {
            const std::vector<uint8_t> none(ignored.size(), 0);
            for (const perceptual::Settings& settings : settingsList) {
                const Expected e = ExpectedFor(firstDesc, secondDesc, settings, masked ? ignored : none, width, height);
                for (const auto& [workers, blockBytes] :
                     {std::pair{1, 1}, std::pair{3, 1}, std::pair{2, 250}, std::pair{2, 700}, std::pair{1, 1 << 20}}) {
                    SCOPED_TRACE(testing::Message()
                                 << c.name << (masked ? ", masked" : "") << ", metric "
                                 << static_cast<int>(settings.metric) << ", threshold " << settings.threshold
                                 << (settings.countAntialiased ? ", counting anti-aliased" : "") << ", workers "
                                 << workers << ", block bytes " << blockBytes);
                    auto first = OpenPicture(firstPath, SystemFileOpener());
                    auto second = OpenPicture(secondPath, SystemFileOpener());
                    auto mask = OpenPicture(maskPath, SystemFileOpener());
                    ASSERT_TRUE(first && second && mask);
                    MatchPixelSizes(*first, *second);
                    PassOptions options;
                    options.settings = CompareSettings(CompareMethod::Perceptual, 0, 0, settings);
                    options.workers = workers;
                    options.blockBytes = blockBytes;
                    PassAnalysis analysis(options.settings, 1000);
                    MapRecorder map;
                    const auto result = RunComparePass(**first, **second, options, {&analysis, &map},
                                                       masked ? mask->get() : nullptr);
                    ASSERT_TRUE(result);
                    const int64_t ignoredCount = masked ? std::count(ignored.begin(), ignored.end(), 1) : 0;
                    EXPECT_EQ(result->ignored, ignoredCount);
                    EXPECT_EQ(result->total() - result->matched, e.unmatched);
                    for (std::size_t i = 0; i < e.outcomes.size(); ++i)
                        ASSERT_EQ(int{map.matched[i]}, int{e.outcomes[i] != Outcome::Unmatched || (masked && ignored[i] != 0)})
                            << "pixel " << i % static_cast<std::size_t>(width) << ","
                            << i / static_cast<std::size_t>(width);
                    const PassAnalysisResult got = analysis.result();
                    EXPECT_EQ(got.perceptual.unmatched, e.unmatched);
                    EXPECT_EQ(got.perceptual.antialiased, e.antialiased);
                    EXPECT_EQ(got.perceptual.belowThreshold, e.belowThreshold);
                    EXPECT_EQ(got.perceptual.thresholdCurve(), e.curve);
                    EXPECT_EQ(got.perceptual.smallestPassingStep(), e.smallestPassing);
                    EXPECT_EQ(got.regionCount, static_cast<int64_t>(e.regions.size()));
                    EXPECT_EQ(got.largestRegions, e.regions);
                    EXPECT_EQ(got.hasFirstUnmatched, e.hasFirst);
                    if (e.hasFirst) {
                        EXPECT_EQ(got.firstUnmatchedX, e.firstX);
                        EXPECT_EQ(got.firstUnmatchedY, e.firstY);
                    }
                }
            }
        }
    }
}

} // namespace
