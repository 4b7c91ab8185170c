// Rows that neither file supplies: files that hold fewer rows than they claim,
// down to their headers alone, at the largest sizes the reader accepts. Such
// rows are decided without being read (a 54-byte file claiming 1.5 * 10^18
// pixels is compared at once): observers that take them whole get one block
// per stretch, the others blocks of the usual size over shared rows. The
// counts and pictures of files cut short against the whole-image engine are
// in StreamingMatchesDocumentTest and PassAnalysisTest; here, what the
// observers are handed, and an observer's refusal.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "BmpBuilder.h"
#include "io/BmpRowSource.h"
#include "stream/ComparePass.h"

namespace {

// Every block as it came, and whether its rows were as the pass says.
class BlockRecorder final : public PassObserver {
public:
    explicit BlockRecorder(bool takesRuns) : m_takesRuns(takesRuns) {}

    struct Seen {
        int64_t y0, count;
        bool equal;
        bool withRows; // first, second and map rows were handed over
        bool sharedRowsRight; // those rows: zero images, a matched map, stride 0
        int64_t matched, ignored;
    };

    bool takesEqualRuns() const override { return m_takesRuns; }
    void onStart(int32_t, int32_t, int) override { started = true; }
    void onBlock(const RowBlock& block, int) override
    {
        Seen seen{block.y0, block.count, block.equal, block.map.row0 != nullptr, false, block.matched,
                  block.ignoredCount};
        if (block.equal && seen.withRows) {
            const int64_t imageBytes = int64_t{block.mapWidth} * block.bytesPerPixel;
            const uint8_t* first = block.firstRow(block.y0 + block.count - 1);
            seen.sharedRowsRight = block.first.stride == 0 && block.second.stride == 0 && block.map.stride == 0 &&
                                   first != nullptr && std::all_of(first, first + imageBytes, isZero) &&
                                   std::all_of(block.second.row0, block.second.row0 + imageBytes, isZero) &&
                                   std::all_of(block.map.row0, block.map.row0 + imageBytes, isOne);
        }
        const std::lock_guard lock(m_mutex);
        blocks.push_back(seen);
    }

    // The blocks in row order.
    std::vector<Seen> byRow() const
    {
        std::vector<Seen> sorted = blocks;
        std::sort(sorted.begin(), sorted.end(), [](const Seen& a, const Seen& b) { return a.y0 < b.y0; });
        return sorted;
    }

    bool started = false;
    std::vector<Seen> blocks;

private:
    static bool isZero(uint8_t byte) { return byte == 0; }
    static bool isOne(uint8_t byte) { return byte == 1; }
    bool m_takesRuns;
    std::mutex m_mutex;
};

// A file that holds its headers and the first `dataWidth` pixels, none of
// them black, of `rows` stored rows of a picture that claims `widthField` x
// `heightField` (negative: top-down).
std::vector<uint8_t> Claiming(int32_t widthField, int32_t heightField, int rows, int dataWidth)
{
    const int dataHeight = std::max(rows, 1);
    const std::vector<Bgr> pixels(static_cast<std::size_t>(dataWidth) * dataHeight, Bgr{1, 2, 3});
    std::vector<uint8_t> bytes = BmpBytes(dataWidth, dataHeight, pixels,
                                          BmpOptions().withWidthField(widthField).withHeightField(heightField));
    const std::size_t lineBytes = (static_cast<std::size_t>(dataWidth) * 3 + 3) / 4 * 4;
    bytes.resize(54 + lineBytes * static_cast<std::size_t>(rows));
    return bytes;
}

TEST(EqualRowsTest, ClaimsAtTheReadersLimitsAreDecidedWithoutTheirRows)
{
    constexpr int32_t kWidest = 715827882; // 3 * width, filled to a multiple of 4, fits 32 bits
    constexpr int32_t kTallest = 2147483647;
    const struct {
        const char* name;
        std::vector<uint8_t> first, second;
        int32_t width, height;
        int64_t unmatched;
        std::vector<int64_t> equalStretches; // y0 of each, in order
    } cases[] = {
        {"headers only, widest and tallest", Claiming(kWidest, kTallest, 0, 4), Claiming(kWidest, -kTallest, 0, 4),
         kWidest, kTallest, 0, {0}},
        {"tallest, one column", Claiming(1, kTallest, 0, 1), Claiming(1, kTallest, 0, 1), 1, kTallest, 0, {0}},
        // Each holds the start of a row: its bottom row (bottom-up) or top row
        // (top-down), which differ from the other's zeros.
        {"a row at either end", Claiming(3000000, 2000000, 1, 64), Claiming(3000000, -2000000, 1, 64), 3000000,
         2000000, 2 * 64, {1}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = BmpRowSource::Open(dir.write("first.bmp", c.first), SystemFileOpener());
        auto second = BmpRowSource::Open(dir.write("second.bmp", c.second), SystemFileOpener());
        ASSERT_TRUE(first && second);
        BlockRecorder recorder(true);
        const auto result = RunComparePass(*first, *second, PassOptions{}, {&recorder});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->mapWidth, c.width);
        EXPECT_EQ(result->mapHeight, c.height);
        EXPECT_EQ(result->total(), int64_t{c.width} * c.height);
        EXPECT_EQ(result->total() - result->matched, c.unmatched);
        std::vector<int64_t> equal;
        int64_t rows = 0;
        for (const BlockRecorder::Seen& seen : recorder.byRow()) {
            EXPECT_EQ(seen.y0, rows);
            rows += seen.count;
            if (seen.equal) {
                equal.push_back(seen.y0);
                EXPECT_FALSE(seen.withRows);
                EXPECT_EQ(seen.matched, seen.count * c.width);
            }
        }
        EXPECT_EQ(rows, c.height);
        EXPECT_EQ(equal, c.equalStretches);
    }
}

// An observer that needs rows gets blocks of equal rows of the usual size,
// over one shared row each; with a mask, whose rows are read, every observer
// does, and the pixels it leaves out are no longer matched.
TEST(EqualRowsTest, SharedRowsForObserversThatReadThem)
{
    TempDir dir;
    const int width = 9, height = 30;
    // Top-down, the first holds rows 0 .. 3 and the second rows 0 .. 1:
    // rows 4 .. 29 are equal.
    const std::vector<uint8_t> cut = BmpBytes(width, height, ChangedPixels(width, height, 4),
                                              BmpOptions().withTopDown().withCutAt(54 + 28 * 4));
    const std::string firstPath = dir.write("first.bmp", cut);
    const std::string secondPath = dir.write("second.bmp", std::vector<uint8_t>(cut.begin(), cut.end() - 28 * 2));
    // The mask leaves out a pixel of every third row.
    std::vector<Bgr> maskPixels(static_cast<std::size_t>(width) * height, Bgr{255, 255, 255});
    for (int y = 0; y < height; y += 3)
        maskPixels[static_cast<std::size_t>(y) * width + y % width] = Bgr{0, 0, 0};
    const std::string maskPath = dir.write("mask.bmp", BmpBytes(width, height, maskPixels));
    for (const bool masked : {false, true}) {
        SCOPED_TRACE(masked ? "masked" : "no mask");
        auto first = BmpRowSource::Open(firstPath, SystemFileOpener());
        auto second = BmpRowSource::Open(secondPath, SystemFileOpener());
        auto mask = BmpRowSource::Open(maskPath, SystemFileOpener());
        ASSERT_TRUE(first && second && mask);
        PassOptions options;
        options.workers = 2;
        options.blockBytes = 28 * 3; // three rows a block
        BlockRecorder runs(true);
        BlockRecorder reader(false);
        const auto result = RunComparePass(*first, *second, options, {&runs, &reader}, masked ? &*mask : nullptr);
        ASSERT_TRUE(result);
        int64_t equalRows = 0, ignoredInEqualRows = 0;
        for (const BlockRecorder::Seen& seen : reader.byRow()) {
            EXPECT_LE(seen.count, 3);
            EXPECT_TRUE(seen.withRows);
            if (!seen.equal)
                continue;
            EXPECT_GE(seen.y0, 4);
            EXPECT_TRUE(seen.sharedRowsRight) << "rows from " << seen.y0;
            EXPECT_EQ(seen.matched, seen.count * width - seen.ignored);
            equalRows += seen.count;
            ignoredInEqualRows += seen.ignored;
        }
        EXPECT_EQ(equalRows, height - 4);
        EXPECT_EQ(ignoredInEqualRows, masked ? 8 : 0); // rows 6, 9, .. 27
        EXPECT_EQ(result->ignored, masked ? 10 : 0);
        // Both observers saw the same blocks.
        ASSERT_EQ(runs.blocks.size(), reader.blocks.size());
    }
}

// A refusal stops the pass before it starts: nothing is read or handed over.
TEST(EqualRowsTest, AnObserversRefusalStopsThePassBeforeItStarts)
{
    class Refusing final : public PassObserver {
    public:
        std::string refusal(int32_t mapWidth, int32_t mapHeight, int32_t bytesPerPixel) const override
        {
            return "no room for " + std::to_string(mapWidth) + "x" + std::to_string(mapHeight) + "x" +
                   std::to_string(bytesPerPixel);
        }
    };
    TempDir dir;
    const std::string path = dir.write("first.bmp", BmpBytes(7, 5, GradientPixels(7, 5)));
    auto first = BmpRowSource::Open(path, SystemFileOpener());
    auto second = BmpRowSource::Open(path, SystemFileOpener());
    ASSERT_TRUE(first && second);
    BlockRecorder recorder(false);
    Refusing refusing;
    const auto result = RunComparePass(*first, *second, PassOptions{}, {&recorder, &refusing});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, PassFailure::Kind::Refused);
    EXPECT_EQ(result.error().reason, "no room for 7x5x3");
    EXPECT_FALSE(recorder.started);
    EXPECT_TRUE(recorder.blocks.empty());
}

} // namespace
