// The tolerance curve against the engine itself: entry T must be the number
// of pixels the tolerant (or neighbourhood) comparison at threshold T leaves
// unmatched, on random pairs of many shapes.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "../engine/EngineTestImage.h"
#include "analysis/DifferenceRows.h"
#include "engine/CompareCores.h"
#include "engine/CountMatchedPixels.h"

namespace {

// The map's size is the area compared, at the top left of both images. randomPair makes each image
// up to two pixels wider and higher than that, so a row of the map can end before the image's row
// does.
struct RandomPair {
    TestImage first;
    TestImage second;
    int32_t mapWidth;
    int32_t mapHeight;
};

// The second image is the first with pixels changed by varied amounts, and
// some rows moved by a pixel so that the neighbourhood matters; either image
// may be larger than the map.
RandomPair randomPair(int32_t width, int32_t height, int32_t bpp, std::mt19937& rng)
{
    std::uniform_int_distribution<int> pick(0, 99);
    // Each side grows by 0 to 2 pixels on its own, and each row ends in 0 to 4 bytes of fill, so
    // the two images can differ in size and in the distance between rows.
    RandomPair pair{TestImage(width + pick(rng) % 3, height + pick(rng) % 3, bpp, pick(rng) % 5),
                    TestImage(width + pick(rng) % 3, height + pick(rng) % 3, bpp, pick(rng) % 5), width, height};
    // About half the bytes fall in 100 to 119, so that neighbouring pixels are often close in
    // value; the rest are even values from 0 to 198.
    for (uint8_t& b : pair.first.bytes)
        b = static_cast<uint8_t>(pick(rng) < 50 ? 100 + pick(rng) % 20 : pick(rng) * 2);
    // The chance in percent that a byte is changed, drawn once for the pair: at 2 nearly all bytes
    // stay equal, at 100 each one gets an offset, which may still be 0.
    const int changed = std::vector<int>{2, 15, 60, 100}[static_cast<std::size_t>(pick(rng) % 4)];
    for (int32_t y = 0; y < pair.second.height; ++y) {
        const bool moved = pick(rng) < 20;
        for (int32_t x = 0; x < pair.second.width; ++x) {
            // In a moved row pixel x takes the first image's pixel x - 1, so its match lies one
            // column to the left; column 0 has nothing to its left and stays.
            const int32_t sx = moved && x > 0 ? x - 1 : x;
            // The second image may be up to two rows higher than the first; those rows repeat the
            // first image's last row instead of reading past it.
            const int32_t sy = std::min(y, pair.first.height - 1);
            for (int32_t k = 0; k < bpp; ++k) {
                int value = sx < pair.first.width ? pair.first.pixel(sx, sy)[k] : pick(rng);
                // Most changes are small, -3 to 3, to land around the low thresholds; the others
                // run from -250 to 245 in steps of 5. The sum can leave the range of a byte, hence
                // the clamp before it is stored: 110 - 200 becomes 0.
                if (pick(rng) < changed)
                    value += pick(rng) < 70 ? pick(rng) % 7 - 3 : pick(rng) * 5 - 250;
                pair.second.pixel(x, y)[k] = static_cast<uint8_t>(std::clamp(value, 0, 255));
            }
        }
    }
    return pair;
}

// A row of differences with its own storage.
struct Row {
    // Values start at 0xEE and bits all set, so a value or bit that a function fails to write
    // shows up as a mismatch instead of passing for a zero.
    explicit Row(int32_t width) : values(static_cast<std::size_t>(width), 0xEE), bits(WordsForWidth(width), ~uint64_t{0}) {}
    // The view points into the two vectors, so it holds only while this Row lives and neither
    // vector is resized or replaced.
    DifferenceRow view() { return DifferenceRow{values.data(), bits.data()}; }
    std::vector<uint8_t> values;
    std::vector<uint64_t> bits;
};

// The bits must say exactly which values are not 0, and none past the width.
void expectBitsMatchValues(const Row& row)
{
    // The loop covers whole words, past the last pixel: 70 pixels take two words, and bits 70 to
    // 127 must be clear. The size test comes first in the condition so that values is not read out
    // of range there.
    for (std::size_t x = 0; x < row.bits.size() * 64; ++x) {
        const bool bit = (row.bits[x / 64] >> (x % 64) & 1) != 0;
        ASSERT_EQ(bit, x < row.values.size() && row.values[x] != 0) << "pixel " << x;
    }
}

// The curve for the pair, a row at a time; with a window when `neighbourhood`.
ToleranceCurve curveOf(RandomPair& pair, bool neighbourhood)
{
    // One Row serves every row of the map, so values left from the row before would be caught too.
    // With a window, WindowDifferencesRow is given the row LargestDifferencesRow has just filled;
    // the bits are checked after each step, and only the final differences reach the histogram.
    DifferenceHistogram histogram;
    Row row(pair.mapWidth);
    for (int32_t y = 0; y < pair.mapHeight; ++y) {
        LargestDifferencesRow(pair.first.pixel(0, y), pair.second.pixel(0, y), pair.mapWidth,
                              pair.first.bytesPerPixel, row.view());
        expectBitsMatchValues(row);
        if (neighbourhood) {
            WindowRows rows;
            // The window is bounded by the first image, not by the map: with a map of 5 rows and
            // an image of 7, row 4 still has row 5 below it. A null row stands for one outside the
            // image.
            rows.above = y > 0 ? pair.first.pixel(0, y - 1) : nullptr;
            rows.centre = pair.first.pixel(0, y);
            rows.below = y + 1 < pair.first.height ? pair.first.pixel(0, y + 1) : nullptr;
            rows.width = pair.first.width;
            WindowDifferencesRow(rows, pair.second.pixel(0, y), pair.mapWidth, pair.first.bytesPerPixel,
                                 row.view());
            expectBitsMatchValues(row);
        }
        histogram.addRow(row.view(), nullptr, pair.mapWidth);
    }
    return CurveOf(histogram);
}

// The reference count: the engine fills a map at this one threshold, and the pixels it did not
// mark as matched are what remains of the map's area. The product is taken in 64 bits.
int64_t unmatchedByEngine(RandomPair& pair, bool neighbourhood, int32_t luminance)
{
    TestImage map(pair.mapWidth, pair.mapHeight, pair.first.bytesPerPixel);
    const int result = neighbourhood
                           ? CompareNeighbourhoodCore(pair.first.desc(), pair.second.desc(), map.desc(), luminance, 1)
                           : CompareTolerantCore(pair.first.desc(), pair.second.desc(), map.desc(), luminance);
    EXPECT_EQ(result, -1);
    return int64_t{pair.mapWidth} * pair.mapHeight - CountMatchedPixels(map.desc());
}

// The curve is worked out once for a pair and checked against a separate engine run at each
// threshold. The generator is shared by all cases, so adding or reordering sizes changes the pairs
// of the cases that follow.
TEST(DifferenceRowsTest, CurveEntriesAreTheEnginesUnmatchedCounts)
{
    std::mt19937 rng(11);
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {1, 9}, {9, 1}, {7, 5}, {40, 6}, {255, 3}, {256, 2},
                                                 {257, 3}, {600, 4}};
    for (int32_t bpp : {1, 3, 4})
        for (const auto& [width, height] : sizes)
            for (bool neighbourhood : {false, true}) {
                SCOPED_TRACE(testing::Message() << width << " x " << height << ", bpp " << bpp
                                                << (neighbourhood ? ", neighbourhood" : ", tolerant"));
                RandomPair pair = randomPair(width, height, bpp, rng);
                const ToleranceCurve curve = curveOf(pair, neighbourhood);
                for (int32_t t : {0, 1, 2, 3, 5, 10, 40, 128, 254, 255})
                    EXPECT_EQ(curve[static_cast<std::size_t>(t)], unmatchedByEngine(pair, neighbourhood, t))
                        << "threshold " << t;
                // Two bytes differ by at most 255, so nothing can be left unmatched at that
                // threshold.
                EXPECT_EQ(curve[255], 0);
            }
}

TEST(DifferenceRowsTest, WindowStopsAtTheFirstImagesEdge)
{
    // The first image is exactly as wide and high as the map, and its row
    // fill holds the second image's pixel: a window reaching past the edge
    // would find it there.
    for (int32_t bpp : {1, 3}) {
        SCOPED_TRACE(bpp);
        // Four bytes of fill hold at least one whole pixel at either size, so pixel(4, y) can be
        // written although the image is 4 wide.
        TestImage first(4, 2, bpp, 4, 50);
        for (int32_t y = 0; y < 2; ++y)
            std::fill(first.pixel(4, y), first.pixel(4, y) + 4, 0);
        TestImage second(4, 2, bpp, 0, 50);
        second.set(3, 0, 0);
        second.set(3, 1, 0);
        Row row(4);
        for (int32_t y = 0; y < 2; ++y) {
            LargestDifferencesRow(first.pixel(0, y), second.pixel(0, y), 4, bpp, row.view());
            const WindowRows rows{y > 0 ? first.pixel(0, 0) : nullptr, first.pixel(0, y),
                                  y == 0 ? first.pixel(0, 1) : nullptr, 4};
            WindowDifferencesRow(rows, second.pixel(0, y), 4, bpp, row.view());
            // Every pixel of the first image is 50, so the second image's 0 in column 3 is 50 away
            // from its whole window. Reading the fill's 0 would give 0 there instead.
            EXPECT_EQ(row.values, (std::vector<uint8_t>{0, 0, 0, 50})) << "row " << y;
        }
    }
}

TEST(DifferenceRowsTest, BitsAboveAThresholdLeaveIgnoredPixelsOut)
{
    // 70 pixels over two words: values x % 9, every fifth pixel ignored.
    Row row(70);
    std::vector<uint8_t> ignoredBytes(70);
    for (std::size_t x = 0; x < 70; ++x) {
        // The comparison is strict: at threshold 4, pixel 13 (value 4) stays clear and pixel 14
        // (value 5) is set. At threshold 8 nothing is set, as the values end at 8.
        row.values[x] = static_cast<uint8_t>(x % 9);
        ignoredBytes[x] = x % 5 == 0 ? 3 : 0;
    }
    NonZeroBits(row.values.data(), 70, row.bits.data());
    std::vector<uint64_t> ignored(2);
    NonZeroBits(ignoredBytes.data(), 70, ignored.data());
    for (uint8_t threshold : {0, 4, 8}) {
        SCOPED_TRACE(int{threshold});
        // All bits start set, so BitsAbove has to clear those below the threshold, the ignored
        // ones and the 58 past the row's end.
        std::vector<uint64_t> above(2, ~uint64_t{0});
        BitsAbove(row.view(), 70, threshold, ignored.data(), above.data());
        int64_t expected = 0;
        for (std::size_t x = 0; x < 128; ++x) {
            const bool set = x < 70 && x % 9 > threshold && x % 5 != 0;
            EXPECT_EQ((above[x / 64] >> (x % 64) & 1) != 0, set) << x;
            expected += set;
        }
        EXPECT_EQ(CountBits(above.data(), 2), expected);
    }
}

// At threshold 0 a pixel is unmatched as soon as any byte differs, which is what the exact
// comparison reports.
TEST(DifferenceRowsTest, ExactComparisonIsEntryZero)
{
    std::mt19937 rng(3);
    RandomPair pair = randomPair(300, 5, 3, rng);
    TestImage map(pair.mapWidth, pair.mapHeight);
    ASSERT_EQ(CompareExactCore(pair.first.desc(), pair.second.desc(), map.desc()), -1);
    EXPECT_EQ(curveOf(pair, false)[0], int64_t{pair.mapWidth} * pair.mapHeight - CountMatchedPixels(map.desc()));
}

// Found straight from the exact map, its unmatched pixels count as the row
// worked out whole, the matched ones added as zeros, and have its bits,
// ignored ones left out; a row with more than a few is left to be worked out
// whole, nothing added.
TEST(DifferenceRowsTest, UnmatchedPixelsOfAnExactMapCountAsTheWholeRow)
{
    std::mt19937 rng(11);
    for (int variant = 0; variant < 12; ++variant) {
        // Six widths around the word size, each used twice with new random pairs. As six is even,
        // widths 63, 65 and 1000 have every third pixel ignored, and 1, 64 and 300 have none.
        RandomPair pair = randomPair(std::vector<int32_t>{1, 63, 64, 65, 300, 1000}[variant % 6], 4, 3, rng);
        TestImage map(pair.mapWidth, pair.mapHeight);
        ASSERT_EQ(CompareExactCore(pair.first.desc(), pair.second.desc(), map.desc()), -1);
        std::vector<uint8_t> ignored(static_cast<std::size_t>(pair.mapWidth));
        for (std::size_t x = 0; x < ignored.size(); ++x)
            ignored[x] = variant % 2 == 1 && x % 3 == 0;
        const int64_t ignoredCount = std::count(ignored.begin(), ignored.end(), 1);
        std::vector<uint64_t> ignoredBits(WordsForWidth(pair.mapWidth));
        NonZeroBits(ignored.data(), pair.mapWidth, ignoredBits.data());
        for (int32_t y = 0; y < pair.mapHeight; ++y) {
            SCOPED_TRACE(testing::Message() << "width " << pair.mapWidth << " row " << y);
            Row whole(pair.mapWidth);
            LargestDifferencesRow(pair.first.pixel(0, y), pair.second.pixel(0, y), pair.mapWidth, 3, whole.view());
            int64_t differing = 0;
            for (std::size_t x = 0; x < ignored.size(); ++x)
                differing += whole.values[x] != 0 && ignored[x] == 0;
            DifferenceHistogram expected, got;
            expected.addRow(whole.view(), ignoredBits.data(), pair.mapWidth);
            std::vector<uint64_t> bits(WordsForWidth(pair.mapWidth), ~uint64_t{0});
            if (!got.addUnmatchedOfMap(map.pixel(0, y), pair.first.pixel(0, y), pair.second.pixel(0, y),
                                       pair.mapWidth, 3, ignored.data(), bits.data())) {
                // A refusal is allowed only above this bound: at width 300 it is 19, so a row with
                // 19 or fewer differing pixels has to be counted. The histogram must be untouched,
                // since the caller would then add the whole row and count pixels twice.
                EXPECT_GT(differing, pair.mapWidth / 16 + 1);
                for (int value = 0; value < 256; ++value)
                    EXPECT_EQ(got.count(value), 0) << "difference " << value;
                continue;
            }
            for (std::size_t x = 0; x < bits.size() * 64; ++x) {
                const bool unmatched = x < ignored.size() && whole.values[x] != 0 && ignored[x] == 0;
                EXPECT_EQ((bits[x / 64] >> (x % 64) & 1) != 0, unmatched) << x;
            }
            // Only unmatched pixels were added, so the equal ones are supplied here. At width 63
            // with 21 ignored and 2 differing, that is 40 zeros; without them count(0) would fall
            // short.
            got.addZeros(pair.mapWidth - ignoredCount - differing);
            for (int value = 0; value < 256; ++value)
                EXPECT_EQ(got.count(value), expected.count(value)) << "difference " << value;
        }
    }
}

TEST(DifferenceRowsTest, HistogramLeavesIgnoredPixelsOut)
{
    // Rows of 100 values 0..99 % 7 with every third one ignored; of 1000
    // equal non-zero values (every word dense); of 1000 zeros with whole
    // words and a last pixel ignored.
    const auto rowOf = [](std::vector<uint8_t> values) {
        Row row(static_cast<int32_t>(values.size()));
        row.values = std::move(values);
        // The bits are derived after the values are replaced, as the constructor's bits are all
        // set and say nothing about them.
        NonZeroBits(row.values.data(), static_cast<int64_t>(row.values.size()), row.bits.data());
        return row;
    };
    const auto bitsOfBytes = [](const std::vector<uint8_t>& bytes) {
        std::vector<uint64_t> bits(WordsForWidth(static_cast<int64_t>(bytes.size())));
        NonZeroBits(bytes.data(), static_cast<int64_t>(bytes.size()), bits.data());
        return bits;
    };
    std::vector<uint8_t> values(100), ignoredBytes(100);
    int64_t expected[7] = {};
    for (int i = 0; i < 100; ++i) {
        values[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i % 7);
        ignoredBytes[static_cast<std::size_t>(i)] = i % 3 == 0 ? 9 : 0;
        expected[i % 7] += i % 3 != 0;
    }
    Row mixed = rowOf(values);
    DifferenceHistogram histogram;
    // The temporary vector of bits lives until the end of this statement, long enough for addRow
    // to read it.
    histogram.addRow(mixed.view(), bitsOfBytes(ignoredBytes).data(), 100);
    for (int v = 0; v < 7; ++v)
        EXPECT_EQ(histogram.count(v), expected[v]) << v;

    Row same = rowOf(std::vector<uint8_t>(1000, 200));
    DifferenceHistogram other;
    other.addRow(same.view(), nullptr, 1000);
    histogram.add(other);
    EXPECT_EQ(histogram.count(200), 1000);
    const ToleranceCurve curve = CurveOf(histogram);
    // Of the 100 mixed values 66 are not ignored, and 10 of those are 0, so 56 differ; with the
    // 1000 from the merged histogram the entry is 1056.
    EXPECT_EQ(curve[0], 1000 + 66 - expected[0]);
    // The mixed values end at 6, so only the 200s exceed 199, and none exceeds 200: the first
    // entry of 0 is at 200.
    EXPECT_EQ(curve[199], 1000);
    EXPECT_EQ(curve[200], 0);
    EXPECT_EQ(SmallestPassingLuminance(curve), 200);

    Row zeros = rowOf(std::vector<uint8_t>(1000, 0));
    std::vector<uint8_t> someIgnored(1000, 0);
    // Pixels 64 to 159 fill one word of ignored bits and half of the next; with pixel 999 that
    // makes 97 left out of the first row, and the second row counts in full.
    std::fill(someIgnored.begin() + 64, someIgnored.begin() + 160, 1);
    someIgnored[999] = 1;
    DifferenceHistogram equal;
    equal.addRow(zeros.view(), bitsOfBytes(someIgnored).data(), 1000);
    equal.addRow(zeros.view(), nullptr, 1000);
    EXPECT_EQ(equal.count(0), 2000 - 97);
}

TEST(DifferenceRowsTest, SmallestPassingLuminance)
{
    ToleranceCurve curve{};
    EXPECT_EQ(SmallestPassingLuminance(curve), 0);
    curve.fill(1);
    EXPECT_EQ(SmallestPassingLuminance(curve), -1);
    // The entries after 3 are still 1, so the answer comes from the first 0 and not from the end
    // of the curve. A curve without a 0 gives -1.
    curve[3] = 0;
    EXPECT_EQ(SmallestPassingLuminance(curve), 3);
}

} // namespace
