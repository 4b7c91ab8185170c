// The analysis streamed through the comparison pass against the same figures
// worked out from whole images with the engine's own cores: the curve, the
// regions, the first unmatched pixel and the matches at their own place, for
// every method, with and without an ignore mask, over blocks of one row and of
// several and with one worker and several (lone pixels are set aside inside
// blocks, so block edges matter).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "BmpBuilder.h"
#include "analysis/PassAnalysis.h"
#include "engine/CompareCores.h"
#include "engine/CountMatchedPixels.h"
#include "io/BmpRowSource.h"

namespace {

// A picture in the store's layout, for the engine's cores.
struct Picture {
    Picture(int32_t w, int32_t h, const std::vector<Bgr>& pixels) : width(w), height(h), bytes(BufferBytes(pixels)) {}
    ImageDesc desc() { return ImageDesc{bytes.data(), width, height, 3, 3 * width}; }
    int32_t width;
    int32_t height;
    std::vector<uint8_t> bytes;
};

struct Expected {
    std::vector<int64_t> unmatchedAt; // at each of kThresholds
    std::vector<Region> regions;      // the largest first
    int64_t regionCount = 0;
    bool hasFirst = false;
    int32_t firstX = 0;
    int32_t firstY = 0;
    int64_t matchedAtPlace = 0;
};

const int32_t kThresholds[] = {0, 1, 3, 6, 10, 60, 255};

// Runs the engine's core for the method at `luminance` into a fresh map and
// sets every ignored pixel to matched, so that counts and regions leave
// them out.
std::vector<uint8_t> mapOf(CompareMethod method, Picture& first, Picture& second, int32_t luminance,
                           const std::vector<uint8_t>& ignored, int32_t width, int32_t height)
{
    std::vector<uint8_t> map(static_cast<std::size_t>(width) * height * 3);
    const ImageDesc m{map.data(), width, height, 3, 3 * width};
    const int result = method == CompareMethod::Exact       ? CompareExactCore(first.desc(), second.desc(), m)
                       : method == CompareMethod::Tolerant ? CompareTolerantCore(first.desc(), second.desc(), m, luminance)
                                                            : CompareNeighbourhoodCore(first.desc(), second.desc(), m,
                                                                                       luminance, 1);
    EXPECT_EQ(result, -1);
    for (std::size_t i = 0; i < ignored.size(); ++i)
        if (ignored[i] != 0)
            std::fill(map.begin() + 3 * static_cast<std::ptrdiff_t>(i), map.begin() + 3 * static_cast<std::ptrdiff_t>(i) + 3, 1);
    return map;
}

Expected expectedFor(const CompareSettings& settings, Picture& first, Picture& second,
                     const std::vector<uint8_t>& ignored, int keep)
{
    const int32_t width = std::min(first.width, second.width);
    const int32_t height = std::min(first.height, second.height);
    const int64_t compared = int64_t{width} * height - std::count(ignored.begin(), ignored.end(), 1);
    Expected e;
    for (int32_t t : kThresholds) {
        // The exact method's curve is the tolerant one's.
        const CompareMethod method = settings.method == CompareMethod::Exact ? CompareMethod::Tolerant : settings.method;
        std::vector<uint8_t> map = mapOf(method, first, second, t, ignored, width, height);
        e.unmatchedAt.push_back(int64_t{width} * height - CountMatchedPixels(ImageDesc{map.data(), width, height, 3, 3 * width}));
    }
    std::vector<uint8_t> map = mapOf(settings.method, first, second, settings.luminance, ignored, width, height);
    std::vector<Region> regions = FindRegions(ImageDesc{map.data(), width, height, 3, 3 * width});
    e.regionCount = static_cast<int64_t>(regions.size());
    std::stable_sort(regions.begin(), regions.end(), [](const Region& a, const Region& b) {
        return std::tie(b.pixels, a.y, a.x, a.width, a.height) < std::tie(a.pixels, b.y, b.x, b.width, b.height);
    });
    regions.resize(std::min<std::size_t>(regions.size(), static_cast<std::size_t>(keep)));
    e.regions = regions;
    for (int32_t i = 0; i < width * height && !e.hasFirst; ++i)
        if (map[3 * static_cast<std::size_t>(i)] != 1) {
            e.hasFirst = true;
            e.firstX = i % width;
            e.firstY = i / width;
        }
    if (settings.method == CompareMethod::Neighbourhood) {
        std::vector<uint8_t> place = mapOf(CompareMethod::Tolerant, first, second, settings.luminance, ignored, width, height);
        e.matchedAtPlace = CountMatchedPixels(ImageDesc{place.data(), width, height, 3, 3 * width}) -
                           (int64_t{width} * height - compared);
    }
    return e;
}

struct Case {
    const char* name;
    int firstWidth, firstHeight, secondWidth, secondHeight;
    bool masked;
    bool loneOnly = false; // only pixels apart from each other differ
    // Cut short after this many stored rows (-1: whole): the first file is
    // bottom-up, the second top-down, so the rows between the two supply
    // nothing, and read as zeros.
    int firstKept = -1;
    int secondKept = -1;
};

// The file of `pixels` cut after `kept` stored rows, and the pixels as they
// then read.
std::vector<uint8_t> CutShort(int width, int height, std::vector<Bgr>& pixels, bool topDown, int kept)
{
    BmpOptions options = BmpOptions().withTopDown(topDown);
    if (kept < 0)
        return BmpBytes(width, height, pixels, options);
    const std::size_t lineBytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    for (int y = 0; y < height; ++y)
        if ((topDown ? y : height - 1 - y) >= kept)
            std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * width, width, Bgr{0, 0, 0});
    return BmpBytes(width, height, pixels, options.withCutAt(54 + lineBytes * static_cast<std::size_t>(kept)));
}

// Pixels far enough apart that each is a region of its own, so that the
// largest regions are all single pixels, ordered by y, then x; the first of
// them inside a block of rows rather than on its edge.
std::vector<Bgr> LonePixelsChanged(int width, int height)
{
    std::vector<Bgr> pixels = GradientPixels(width, height);
    for (int y = 1; y < height; y += 2)
        for (int x = (y / 2) % 3; x < width; x += 3)
            pixels[static_cast<std::size_t>(y) * width + x].b ^= 0x40;
    return pixels;
}

TEST(PassAnalysisTest, MatchesTheWholeImageFigures)
{
    const Case cases[] = {
        {"same size", 70, 23, 70, 23, false},
        {"first larger", 75, 26, 70, 23, false},
        {"second larger", 66, 20, 70, 23, true},
        {"one row", 90, 1, 90, 1, true},
        {"one column", 1, 40, 1, 40, false},
        {"lone pixels only", 64, 30, 64, 30, false, true},
        {"rows neither file holds", 70, 40, 70, 36, false, false, 9, 12},
        {"rows neither file holds, masked", 66, 40, 70, 36, true, false, 20, 3},
        {"only headers", 40, 20, 40, 20, true, false, 0, 0},
    };
    const CompareSettings methods[] = {
        {CompareMethod::Exact, 10, 1}, {CompareMethod::Tolerant, 4, 1}, {CompareMethod::Neighbourhood, 4, 1}};
    TempDir dir;
    for (const Case& c : cases) {
        std::vector<Bgr> firstPixels = GradientPixels(c.firstWidth, c.firstHeight);
        std::vector<Bgr> secondPixels = c.loneOnly ? LonePixelsChanged(c.secondWidth, c.secondHeight)
                                                   : ChangedPixels(c.secondWidth, c.secondHeight, 5);
        const std::vector<uint8_t> firstFile = CutShort(c.firstWidth, c.firstHeight, firstPixels, false, c.firstKept);
        const std::vector<uint8_t> secondFile =
            CutShort(c.secondWidth, c.secondHeight, secondPixels, true, c.secondKept);
        Picture first(c.firstWidth, c.firstHeight, firstPixels);
        Picture second(c.secondWidth, c.secondHeight, secondPixels);
        const int32_t width = std::min(c.firstWidth, c.secondWidth);
        const int32_t height = std::min(c.firstHeight, c.secondHeight);
        // The mask, two pixels larger each way, leaves out a band and some
        // scattered pixels.
        std::vector<Bgr> maskPixels(static_cast<std::size_t>(width + 2) * (height + 2), Bgr{255, 255, 255});
        std::vector<uint8_t> ignored(static_cast<std::size_t>(width) * height, 0);
        if (c.masked)
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    if ((x >= 10 && x < 20) || (x * 7 + y * 3) % 11 == 0) {
                        maskPixels[static_cast<std::size_t>(y) * (width + 2) + x] = Bgr{0, 0, 0};
                        ignored[static_cast<std::size_t>(y) * width + x] = 1;
                    }
        const std::string firstPath = dir.write("first.bmp", firstFile);
        const std::string secondPath = dir.write("second.bmp", secondFile);
        const std::string maskPath = dir.write("mask.bmp", BmpBytes(width + 2, height + 2, maskPixels));
        for (const CompareSettings& settings : methods) {
            const Expected e = expectedFor(settings, first, second, ignored, 5);
            for (const auto& [workers, blockBytes] : {std::pair{1, 1}, std::pair{2, 700}, std::pair{3, 1 << 20}}) {
                SCOPED_TRACE(testing::Message() << c.name << ", method " << static_cast<int>(settings.method)
                                                << ", workers " << workers << ", block bytes " << blockBytes);
                auto firstSource = BmpRowSource::Open(firstPath, SystemFileOpener());
                auto secondSource = BmpRowSource::Open(secondPath, SystemFileOpener());
                auto maskSource = BmpRowSource::Open(maskPath, SystemFileOpener());
                ASSERT_TRUE(firstSource && secondSource && maskSource);
                PassOptions options;
                options.settings = settings;
                options.workers = workers;
                options.blockBytes = blockBytes;
                PassAnalysis analysis(settings, 5);
                const auto result = RunComparePass(*firstSource, *secondSource, options, {&analysis},
                                                   c.masked ? &*maskSource : nullptr);
                ASSERT_TRUE(result);
                EXPECT_EQ(result->ignored, std::count(ignored.begin(), ignored.end(), 1));
                const PassAnalysisResult got = analysis.result();
                for (std::size_t k = 0; k < std::size(kThresholds); ++k)
                    EXPECT_EQ(got.curve[static_cast<std::size_t>(kThresholds[k])], e.unmatchedAt[k])
                        << "threshold " << kThresholds[k];
                const int32_t t = settings.method == CompareMethod::Exact ? 0 : settings.luminance;
                EXPECT_EQ(got.curve[static_cast<std::size_t>(t)], result->total() - result->matched);
                EXPECT_EQ(got.regionCount, e.regionCount);
                EXPECT_EQ(got.largestRegions, e.regions);
                EXPECT_EQ(got.hasFirstUnmatched, e.hasFirst);
                if (e.hasFirst) {
                    EXPECT_EQ(got.firstUnmatchedX, e.firstX);
                    EXPECT_EQ(got.firstUnmatchedY, e.firstY);
                }
                if (settings.method == CompareMethod::Neighbourhood) {
                    EXPECT_EQ(got.matchedAtPlace, e.matchedAtPlace);
                }
            }
        }
    }
}

// Blocks are left for the regions in row order without waiting for the
// blocks before them, unless too many wait: a pass that fails while some
// wait ends all the same, with the failure, whichever block failed.
TEST(PassAnalysisTest, AFailedReadEndsThePassWhileBlocksWait)
{
    // Rows of a differing pair; row `failAt` is a read error, slow to come,
    // so that the other workers leave many blocks below it meanwhile.
    class Failing final : public RowSource {
    public:
        Failing(int64_t failAt, uint8_t value) : m_failAt(failAt), m_value(value) {}
        int32_t width() const override { return 70; }
        int32_t height() const override { return 400; }
        int32_t bytesPerPixel() const override { return 3; }
        int64_t blockBytes(int64_t count) const override { return count * 210; }
        ::Expected<RowSpan, ReadFailure> readRows(int64_t y0, int64_t count, uint8_t* block) override
        {
            if (y0 <= m_failAt && m_failAt < y0 + count) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return Fail(ReadFailure::System(DecodeError::ReadError, 5));
            }
            for (int64_t i = 0; i < count * 210; ++i)
                block[i] = static_cast<uint8_t>((y0 * 210 + i) % 7 == 0 ? m_value : 0);
            return RowSpan{block, 210};
        }

    private:
        int64_t m_failAt;
        uint8_t m_value;
    };
    for (const int64_t failAt : {0, 37, 250}) {
        SCOPED_TRACE(failAt);
        Failing first(400, 1), second(failAt, 2);
        PassOptions options;
        options.workers = 3;
        options.blockBytes = 1; // a block a row: many to wait
        PassAnalysis analysis(CompareSettings{CompareMethod::Exact, 0, 0}, 5);
        const auto result = RunComparePass(first, second, options, {&analysis});
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, PassFailure::Kind::ReadError);
        EXPECT_EQ(result.error().image, 2);
    }
}

} // namespace
