// The optimised cores and the count against a plain pixel-by-pixel reference
// written from the rules, on random images of many shapes: odd widths, widths
// around the row routines' block and tile sizes, pixel sizes 1, 3 and 4, rows
// with fill bytes, images larger than the map.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "EngineTestImage.h"
#include "engine/CompareCores.h"
#include "engine/BitRows.h"
#include "engine/CompareRows.h"
#include "engine/CountMatchedPixels.h"
#include "engine/MapRows.h"

namespace {

enum class Method { Exact, Tolerant, Neighbourhood };

// --- the reference: the rules as written, one pixel and one channel at a time ---

int referencePixel(Method method, TestImage& first, TestImage& second, int32_t x, int32_t y, int32_t luminance,
                   int32_t range)
{
    const int32_t t = std::clamp(luminance, 0, 255);
    const int32_t r = std::clamp(range, 0, 1);
    const uint8_t* centre = second.pixel(x, y);
    const auto within = [&](const uint8_t* candidate) {
        for (int32_t k = 0; k < first.bytesPerPixel; ++k) {
            const int difference = std::abs(int(candidate[k]) - int(centre[k]));
            if (method == Method::Exact ? difference != 0 : difference > t)
                return false;
        }
        return true;
    };
    if (method != Method::Neighbourhood)
        return within(first.pixel(x, y));
    for (int32_t cy = std::max(0, y - r); cy <= std::min(y + r, first.height - 1); ++cy)
        for (int32_t cx = std::max(0, x - r); cx <= std::min(x + r, first.width - 1); ++cx)
            if (within(first.pixel(cx, cy)))
                return 1;
    return 0;
}

std::vector<int> referenceMap(Method method, TestImage& first, TestImage& second, int32_t width, int32_t height,
                              int32_t luminance, int32_t range)
{
    std::vector<int> flags;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            flags.push_back(referencePixel(method, first, second, x, y, luminance, range));
    return flags;
}

int64_t referenceCount(TestImage& map)
{
    int64_t count = 0;
    for (int32_t y = 0; y < map.height; ++y)
        for (int32_t x = 0; x < map.width; ++x)
            count += std::all_of(map.pixel(x, y), map.pixel(x, y) + map.bytesPerPixel, [](uint8_t b) { return b == 1; });
    return count;
}

// --- random pairs ---

struct Shape {
    int32_t width;
    int32_t height;
    int32_t bytesPerPixel;
};

std::vector<Shape> shapes()
{
    std::vector<Shape> list;
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1},  {2, 3},  {15, 2},  {16, 2},  {17, 3},  {31, 2},
                                                 {33, 3}, {47, 2}, {48, 2},  {49, 3},  {511, 2}, {512, 2},
                                                 {513, 2}, {527, 3}, {1100, 2}, {7, 9}};
    for (int32_t bpp : {1, 3, 4})
        for (const auto& [w, h] : sizes)
            list.push_back({w, h, bpp});
    return list;
}

struct Pair {
    TestImage first;
    TestImage second;
    int32_t mapWidth;
    int32_t mapHeight;
};

// The first image is random in a narrow range of values, so that the
// tolerant thresholds decide; the second is a copy with some pixels changed a
// little or a lot and some runs shifted by one pixel; some rows stay equal.
// In some pairs some rows have nothing in common with the first image (every
// byte's top bit flipped, or random bytes of any value), and some are the
// first image's row above or below, as in a picture moved by one row.
Pair randomPair(const Shape& shape, std::mt19937& rng)
{
    std::uniform_int_distribution<int> pick(0, 99);
    const auto padding = [&] { return pick(rng) % 3 == 0 ? 0 : pick(rng) % 9; };
    const int32_t extraW1 = pick(rng) % 3, extraH1 = pick(rng) % 3;
    const int32_t extraW2 = pick(rng) % 3, extraH2 = pick(rng) % 3;
    Pair pair{TestImage(shape.width + extraW1, shape.height + extraH1, shape.bytesPerPixel, padding()),
              TestImage(shape.width + extraW2, shape.height + extraH2, shape.bytesPerPixel, padding()), shape.width,
              shape.height};
    for (uint8_t& b : pair.first.bytes)
        b = static_cast<uint8_t>(100 + pick(rng) % 40);
    const int changePercent = std::vector<int>{0, 1, 5, 40}[pick(rng) % 4];
    const int unrelatedPercent = std::vector<int>{0, 0, 30}[pick(rng) % 3];
    for (int32_t y = 0; y < pair.second.height; ++y) {
        const bool equalRow = pick(rng) < 25;
        const int unrelated = pick(rng) < unrelatedPercent ? 1 + pick(rng) % 4 : 0;
        for (int32_t x = 0; x < pair.second.width; ++x) {
            uint8_t* out = pair.second.pixel(x, y);
            const int32_t sx = std::min(x, pair.first.width - 1), sy = std::min(y, pair.first.height - 1);
            std::copy_n(pair.first.pixel(sx, sy), shape.bytesPerPixel, out);
            if (unrelated >= 3) {
                const int32_t movedY = std::clamp(sy + (unrelated == 3 ? -1 : 1), 0, pair.first.height - 1);
                std::copy_n(pair.first.pixel(sx, movedY), shape.bytesPerPixel, out);
                continue;
            }
            if (unrelated != 0) {
                for (int32_t k = 0; k < shape.bytesPerPixel; ++k)
                    out[k] = static_cast<uint8_t>(unrelated == 1 ? out[k] ^ 0x80 : pick(rng) * 256 / 100);
                continue;
            }
            if (equalRow || pick(rng) >= changePercent)
                continue;
            const int kind = pick(rng) % 3;
            if (kind == 2 && sx > 0) {
                std::copy_n(pair.first.pixel(sx - 1, sy), shape.bytesPerPixel, out); // shifted
                continue;
            }
            const int32_t k = pick(rng) % shape.bytesPerPixel;
            const int delta = kind == 0 ? 1 + pick(rng) % 12 : 60 + pick(rng) % 60;
            out[k] = static_cast<uint8_t>(pick(rng) % 2 ? out[k] + delta : out[k] - delta);
        }
    }
    return pair;
}

struct MethodRun {
    Method method;
    int32_t luminance;
    int32_t range;
};

const MethodRun kRuns[] = {
    {Method::Exact, 0, 0},           {Method::Tolerant, 0, 0},        {Method::Tolerant, 4, 0},
    {Method::Tolerant, 10, 0},       {Method::Tolerant, 255, 0},      {Method::Tolerant, -5, 0},
    {Method::Tolerant, 300, 0},      {Method::Neighbourhood, 0, 1},   {Method::Neighbourhood, 10, 1},
    {Method::Neighbourhood, 4, 0},   {Method::Neighbourhood, 10, 5},  {Method::Neighbourhood, 300, 1},
    {Method::Neighbourhood, -5, -1},
};

int runCore(const MethodRun& run, TestImage& first, TestImage& second, TestImage& map)
{
    switch (run.method) {
    case Method::Exact: return CompareExactCore(first.desc(), second.desc(), map.desc());
    case Method::Tolerant: return CompareTolerantCore(first.desc(), second.desc(), map.desc(), run.luminance);
    case Method::Neighbourhood:
        return CompareNeighbourhoodCore(first.desc(), second.desc(), map.desc(), run.luminance, run.range);
    }
    return 0;
}

std::vector<int> coreMap(const MethodRun& run, TestImage& first, TestImage& second, int32_t width, int32_t height)
{
    // Rows with fill bytes, or none, so that a write past the last row shows.
    TestImage map(width, height, first.bytesPerPixel, width % 2 == 0 ? 5 : 0, 0xAB);
    EXPECT_EQ(runCore(run, first, second, map), -1);
    return MapFlags(map);
}

std::string describe(const Shape& shape)
{
    return std::to_string(shape.width) + "x" + std::to_string(shape.height) + " bpp " +
           std::to_string(shape.bytesPerPixel);
}

TEST(EngineEquivalenceTest, CoresMatchThePixelByPixelRules)
{
    std::mt19937 rng(20240611);
    for (const Shape& shape : shapes()) {
        for (int variant = 0; variant < 2; ++variant) {
            Pair pair = randomPair(shape, rng);
            for (const MethodRun& run : kRuns) {
                SCOPED_TRACE(describe(shape) + " method " + std::to_string(int(run.method)) + " luminance " +
                             std::to_string(run.luminance) + " range " + std::to_string(run.range));
                EXPECT_EQ(coreMap(run, pair.first, pair.second, pair.mapWidth, pair.mapHeight),
                          referenceMap(run.method, pair.first, pair.second, pair.mapWidth, pair.mapHeight,
                                       run.luminance, run.range));
            }
        }
    }
}

// One fast row, 3-byte or 4-byte as the pixels are, built here. The 3-byte
// row counts its matches as it writes them; the 4-byte row does not count.
template <bool Accumulate, class Channel>
int64_t fastRow(const Channel& rule, const uint8_t* first, const uint8_t* second, uint8_t* map, int64_t width,
                int32_t bytesPerPixel)
{
    if (bytesPerPixel == 3)
        return engine::matchRowBgr<Accumulate>(rule, first, second, map, width);
    engine::matchRowBgra<Accumulate>(rule, first, second, map, width);
    return -1;
}

// The library picks its AVX2 rows on machines that have them; the same rows
// compiled here, for baseline x86-64, must give the same maps. Adding to a
// map keeps its 1s and adds the matches.
TEST(EngineEquivalenceTest, BaselineRowsMatchThePixelByPixelRules)
{
    std::mt19937 rng(4242);
    for (const Shape& shape : shapes()) {
        const int32_t bpp = shape.bytesPerPixel;
        if (bpp != 3 && bpp != 4)
            continue;
        SCOPED_TRACE(describe(shape));
        Pair pair = randomPair(shape, rng);
        const int32_t w = pair.mapWidth, h = pair.mapHeight;
        TestImage map(w, h, bpp, 0, 0xAB);
        int64_t counted = 0;
        for (int32_t y = 0; y < h; ++y)
            counted += fastRow<false>(engine::ExactChannel{}, pair.first.pixel(0, y), pair.second.pixel(0, y),
                                      map.pixel(0, y), w, bpp);
        const std::vector<int> exact = referenceMap(Method::Exact, pair.first, pair.second, w, h, 0, 0);
        EXPECT_EQ(MapFlags(map), exact);
        if (bpp == 3) {
            EXPECT_EQ(counted, std::count(exact.begin(), exact.end(), 1));
        }
        for (int32_t y = 0; y < h; ++y)
            fastRow<true>(engine::TolerantChannel{6}, pair.first.pixel(0, y), pair.second.pixel(0, y), map.pixel(0, y),
                          w, bpp);
        EXPECT_EQ(MapFlags(map), referenceMap(Method::Tolerant, pair.first, pair.second, w, h, 6, 0));
        for (int32_t y = 0; y < h; ++y)
            fastRow<false>(engine::TolerantChannel{0}, pair.first.pixel(0, y), pair.second.pixel(0, y),
                           map.pixel(0, y), w, bpp);
        EXPECT_EQ(MapFlags(map), exact);
        if (bpp != 3)
            continue;

        // The neighbourhood's bulk test: a pixel it calls decided either
        // matched at the centre or has a channel that no candidate matches.
        const std::vector<int> tolerant = referenceMap(Method::Tolerant, pair.first, pair.second, w, h, 6, 0);
        const std::vector<int> neighbourhood = referenceMap(Method::Neighbourhood, pair.first, pair.second, w, h, 6, 1);
        const int64_t tileEnd = w / engine::kBlockPixels * engine::kBlockPixels;
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x)
                std::memset(map.pixel(x, y), tolerant[static_cast<std::size_t>(y) * w + x], 3);
            const uint8_t* rows[3] = {y > 0 ? pair.first.pixel(0, y - 1) : nullptr, pair.first.pixel(0, y),
                                      y + 1 < pair.first.height ? pair.first.pixel(0, y + 1) : nullptr};
            for (int64_t x0 = 0; x0 < tileEnd; x0 += engine::kTilePixels) {
                const int64_t pixels = std::min<int64_t>(engine::kTilePixels, tileEnd - x0);
                std::vector<uint8_t> decided(static_cast<std::size_t>(pixels * 3));
                engine::undecidedTileBgr(engine::TolerantChannel{6}, rows, pair.first.width, pair.second.pixel(0, y),
                                         map.pixel(0, y), x0, pixels, decided.data());
                for (int64_t i = 0; i < pixels; ++i) {
                    const std::size_t at = static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x0 + i);
                    SCOPED_TRACE(testing::Message() << "pixel (" << x0 + i << ", " << y << ")");
                    EXPECT_EQ(decided[3 * i], decided[3 * i + 2]);
                    if (decided[3 * i] != 0) {
                        EXPECT_EQ(neighbourhood[at], tolerant[at]);
                    }
                }
            }
        }
    }
}

TEST(EngineEquivalenceTest, MethodsKeepTheirRelations)
{
    std::mt19937 rng(777);
    for (const Shape& shape : shapes()) {
        SCOPED_TRACE(describe(shape));
        Pair pair = randomPair(shape, rng);
        const int32_t w = pair.mapWidth, h = pair.mapHeight;
        const auto exact = coreMap({Method::Exact, 0, 0}, pair.first, pair.second, w, h);
        const auto tolerant = coreMap({Method::Tolerant, 6, 0}, pair.first, pair.second, w, h);
        const auto neighbourhood = coreMap({Method::Neighbourhood, 6, 1}, pair.first, pair.second, w, h);
        EXPECT_EQ(coreMap({Method::Tolerant, 0, 0}, pair.first, pair.second, w, h), exact);
        EXPECT_EQ(coreMap({Method::Neighbourhood, 6, 0}, pair.first, pair.second, w, h), tolerant);
        EXPECT_EQ(coreMap({Method::Tolerant, 255, 0}, pair.first, pair.second, w, h),
                  std::vector<int>(static_cast<std::size_t>(w) * h, 1));
        EXPECT_EQ(coreMap({Method::Tolerant, 6, 0}, pair.second, pair.first, w, h), tolerant); // symmetric
        for (std::size_t i = 0; i < tolerant.size(); ++i) {
            EXPECT_LE(exact[i], tolerant[i]) << i;
            EXPECT_LE(tolerant[i], neighbourhood[i]) << i;
        }
    }
}

TEST(EngineEquivalenceTest, CountMatchesTheReferenceOnMapsOfEveryShape)
{
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> pick(0, 99);
    for (const Shape& shape : shapes()) {
        for (int percentOnes : {30, 97, 100}) {
            SCOPED_TRACE(describe(shape) + ", " + std::to_string(percentOnes) + " % ones");
            // Fill bytes after each row are 1s too: they must not count. Without
            // them, a read past the last row shows.
            TestImage map(shape.width, shape.height, shape.bytesPerPixel, percentOnes == 97 ? 0 : 4, 1);
            for (int32_t y = 0; y < map.height; ++y)
                for (int32_t i = 0; i < map.width * map.bytesPerPixel; ++i)
                    map.pixel(0, y)[i] = pick(rng) < percentOnes ? 1 : static_cast<uint8_t>(std::vector<int>{0, 2, 255}[pick(rng) % 3]);
            EXPECT_EQ(CountMatchedPixels(map.desc()), referenceCount(map));
        }
    }
}

} // namespace

// A map row asked for its unmatched pixels as bits sets every word of the
// row (a buffer full of 1s to start with), for every method and pixel size,
// and the 3-byte exact row's tiles, clean or not, give the bits their map
// gives. The single changes sit at the edges of the row's tiles and words.
TEST(EngineEquivalenceTest, MapRowsSetTheirUnmatchedPixelsAsBits)
{
    std::mt19937 rng(5150);
    std::vector<Pair> pairs;
    for (const Shape& shape : shapes())
        pairs.push_back(randomPair(shape, rng));
    for (int32_t bpp : {3, 4}) {
        const int32_t width = 1100;
        Pair single{TestImage(width, 8, bpp, 0), TestImage(width, 8, bpp, 0), width, 8};
        const int32_t places[] = {0, 63, 64, 511, 512, 1023, 1024, 1099};
        for (int32_t y = 0; y < 8; ++y)
            single.second.pixel(places[y], y)[bpp - 1] = 9;
        pairs.push_back(std::move(single));
    }
    const MethodRun runs[] = {{Method::Exact, 0, 0}, {Method::Tolerant, 6, 0}, {Method::Neighbourhood, 6, 1}};
    for (Pair& pair : pairs) {
        const int32_t w = pair.mapWidth, h = pair.mapHeight, bpp = pair.first.bytesPerPixel;
        for (const MethodRun& run : runs) {
            SCOPED_TRACE(describe({w, h, bpp}) + " method " + std::to_string(int(run.method)));
            const CompareMethod method = run.method == Method::Exact      ? CompareMethod::Exact
                                         : run.method == Method::Tolerant ? CompareMethod::Tolerant
                                                                          : CompareMethod::Neighbourhood;
            const MapRowComparer comparer(CompareSettings(method, run.luminance, run.range));
            const std::vector<int> expected =
                referenceMap(run.method, pair.first, pair.second, w, h, run.luminance, run.range);
            TestImage map(w, h, bpp, 0, 0xAB);
            const std::size_t words = WordsForWidth(w);
            for (int32_t y = 0; y < h; ++y) {
                std::vector<uint64_t> bits(words, ~uint64_t{0});
                const int64_t matched =
                    comparer.compare(FirstRowsOf(pair.first.desc(), y, comparer.radius()), pair.second.pixel(0, y),
                                     map.pixel(0, y), w, engine::PixelSteps{bpp, bpp, bpp}, bits.data());
                std::vector<uint64_t> wanted(words, 0);
                int64_t wantedMatched = 0;
                for (int32_t x = 0; x < w; ++x) {
                    const int flag = expected[static_cast<std::size_t>(y) * w + x];
                    wantedMatched += flag;
                    if (flag == 0)
                        wanted[static_cast<std::size_t>(x) / 64] |= uint64_t{1} << (x % 64);
                }
                ASSERT_EQ(bits, wanted) << "row " << y;
                ASSERT_EQ(matched, wantedMatched) << "row " << y;
            }
            EXPECT_EQ(MapFlags(map), expected);
        }
    }
}

// Maps of every pixel size, some pixels unmatched, as bits: widths around a
// 16-pixel group and a 64-pixel word, set bits past the width never.
TEST(EngineEquivalenceTest, UnmatchedBitsOfAMapAreItsZeroPixels)
{
    std::mt19937 rng(31337);
    for (int32_t bpp : {1, 2, 3, 4})
        for (int32_t width : {1, 15, 16, 17, 63, 64, 65, 127, 128, 129, 1000}) {
            SCOPED_TRACE(testing::Message() << "width " << width << " bpp " << bpp);
            std::vector<uint8_t> map(static_cast<std::size_t>(width) * bpp);
            std::vector<uint64_t> wanted(WordsForWidth(width), 0);
            for (int32_t x = 0; x < width; ++x) {
                const bool unmatched = rng() % 10 == 0 || x == width - 1;
                std::memset(map.data() + static_cast<std::size_t>(x) * bpp, unmatched ? 0 : 1, bpp);
                if (unmatched)
                    wanted[static_cast<std::size_t>(x) / 64] |= uint64_t{1} << (x % 64);
            }
            std::vector<uint64_t> bits(wanted.size(), ~uint64_t{0});
            UnmatchedBitsOfMap(map.data(), width, bpp, bits.data());
            EXPECT_EQ(bits, wanted);
        }
}
