// Regions of unmatched pixels, on 3-byte maps of four kinds (second
// argument): 0 the exact map of the benchmark pair, 1 a checkerboard (every
// other pixel unmatched, one region with a run per unmatched pixel), 2 a grid
// of single unmatched pixels at even x and y (a quarter of the pixels, each
// its own region), 3 every pixel unmatched. Read each figure as a ratio to
// BM_Regions_CountBaseline on the same map: the Result command's count, one
// read of the same bytes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "BenchImages.h"
#include "analysis/DifferenceRows.h"
#include "analysis/RegionFinder.h"
#include "engine/CompareCores.h"
#include "engine/CountMatchedPixels.h"

namespace {

enum MapKind { kPairMap, kCheckerboard, kDotGrid, kAllUnmatched };

const char* const kKindNames[] = {"pair", "checkerboard", "dot grid", "all unmatched"};

class BenchMap {
public:
    BenchMap(int side, int kind) : m_side(side), m_bytes(static_cast<std::size_t>(side) * side * 3, 1)
    {
        if (kind == kPairMap) {
            BenchPair& pair = SharedBenchPair(side, side);
            CompareExactCore(pair.first(), pair.second(), desc());
            return;
        }
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const bool unmatched = kind == kCheckerboard ? (x + y) % 2 == 0
                                       : kind == kDotGrid    ? x % 2 == 0 && y % 2 == 0
                                                             : true;
                if (unmatched)
                    for (int k = 0; k < 3; ++k)
                        m_bytes[(static_cast<std::size_t>(y) * side + x) * 3 + k] = 0;
            }
    }
    ImageDesc desc() { return ImageDesc{m_bytes.data(), m_side, m_side, 3, 3 * m_side}; }
    std::size_t bytes() const { return m_bytes.size(); }

private:
    int m_side;
    std::vector<uint8_t> m_bytes;
};

void setCounters(benchmark::State& state, const BenchMap& map)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(map.bytes()));
    state.SetLabel(kKindNames[state.range(1)]);
}

void BM_Regions_CountBaseline(benchmark::State& state)
{
    BenchMap map(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CountMatchedPixels(map.desc()));
    setCounters(state, map);
}

// The streaming finder as the command line runs it: a sink that only keeps
// the largest region.
void BM_Regions_Stream(benchmark::State& state)
{
    BenchMap map(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const ImageDesc desc = map.desc();
    int64_t regions = 0;
    for (auto _ : state) {
        int64_t largest = 0;
        RegionFinder finder(desc.width, desc.bytesPerPixel, [&](const Region& region) {
            largest = region.pixels > largest ? region.pixels : largest;
        });
        for (int y = 0; y < desc.height; ++y)
            finder.addRow(desc.pixels + static_cast<std::size_t>(y) * desc.rowBytes);
        finder.finish();
        regions = finder.regionCount();
        benchmark::DoNotOptimize(largest);
    }
    setCounters(state, map);
    state.counters["regions"] = static_cast<double>(regions);
}

// The labelling alone, from rows of bits as the command line's analysis
// hands them over: the part of the work done in row order.
void BM_Regions_FromBits(benchmark::State& state)
{
    BenchMap map(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const ImageDesc desc = map.desc();
    const std::size_t words = WordsForWidth(desc.width);
    std::vector<uint64_t> bits(words * static_cast<std::size_t>(desc.height));
    for (int y = 0; y < desc.height; ++y)
        for (int x = 0; x < desc.width; ++x)
            if (desc.pixels[static_cast<std::size_t>(y) * desc.rowBytes + 3 * static_cast<std::size_t>(x)] != 1)
                bits[static_cast<std::size_t>(y) * words + static_cast<std::size_t>(x) / 64] |= uint64_t{1} << (x % 64);
    int64_t regions = 0;
    for (auto _ : state) {
        LargestRegions largest(10);
        RegionFinder finder(desc.width, 1, [&](const Region& region) { largest.add(region); });
        for (int y = 0; y < desc.height; ++y)
            finder.addUnmatchedBits(bits.data() + static_cast<std::size_t>(y) * words);
        finder.finish();
        regions = largest.count();
    }
    setCounters(state, map);
    state.counters["regions"] = static_cast<double>(regions);
}

// The whole list in reading order, as the window asks for it.
void BM_Regions_FindAll(benchmark::State& state)
{
    BenchMap map(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::size_t regions = 0;
    for (auto _ : state)
        regions = FindRegions(map.desc()).size();
    setCounters(state, map);
    state.counters["regions"] = static_cast<double>(regions);
}

void mapKinds(benchmark::internal::Benchmark* bench, std::vector<int> kinds)
{
    for (int side : {1000, 8000})
        for (int kind : kinds)
            bench->Args({side, kind});
    bench->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Regions_CountBaseline)->Apply([](auto* b) { mapKinds(b, {0, 1, 2, 3}); });
BENCHMARK(BM_Regions_Stream)->Apply([](auto* b) { mapKinds(b, {0, 1, 2, 3}); });
BENCHMARK(BM_Regions_FromBits)->Apply([](auto* b) { mapKinds(b, {0, 1, 2, 3}); });
BENCHMARK(BM_Regions_FindAll)->Apply([](auto* b) { mapKinds(b, {0, 1}); });

// The tolerance curve over the benchmark pair: each pixel's largest channel
// difference, for the neighbourhood method (second argument 1) the smallest
// over its window, counted into the histogram. As in a pass over the files,
// the rows a window reads were just read themselves: row y + 1's own
// differences come before row y's window. Read as a ratio to BM_Core_Exact
// and BM_Core_Neighbourhood at the same size.
void BM_Curve_Pair(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const bool neighbourhood = state.range(1) != 0;
    BenchPair& pair = SharedBenchPair(side, side);
    const ImageDesc first = pair.first();
    const ImageDesc second = pair.second();
    const auto row = [](const ImageDesc& image, int y) {
        return image.pixels + static_cast<std::size_t>(y) * image.rowBytes;
    };
    struct Row {
        std::vector<uint8_t> values;
        std::vector<uint64_t> bits;
        DifferenceRow view() { return DifferenceRow{values.data(), bits.data()}; }
    };
    Row current{std::vector<uint8_t>(static_cast<std::size_t>(side)), std::vector<uint64_t>(WordsForWidth(side))};
    Row next = current;
    int64_t unmatched = 0;
    for (auto _ : state) {
        DifferenceHistogram histogram;
        LargestDifferencesRow(row(first, 0), row(second, 0), side, 3, next.view());
        for (int y = 0; y < side; ++y) {
            std::swap(current, next);
            if (y + 1 < side)
                LargestDifferencesRow(row(first, y + 1), row(second, y + 1), side, 3, next.view());
            if (neighbourhood) {
                const WindowRows rows{y > 0 ? row(first, y - 1) : nullptr, row(first, y),
                                      y + 1 < side ? row(first, y + 1) : nullptr, side};
                WindowDifferencesRow(rows, row(second, y), side, 3, current.view());
            }
            histogram.addRow(current.view(), nullptr, side);
        }
        unmatched = CurveOf(histogram)[10];
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pair.bytes()) * 3);
    state.SetLabel(neighbourhood ? "neighbourhood" : "largest difference");
    state.counters["unmatchedAt10"] = static_cast<double>(unmatched);
}
BENCHMARK(BM_Curve_Pair)->Args({1000, 0})->Args({1000, 1})->Args({8000, 0})->Args({8000, 1})->Unit(benchmark::kMillisecond);

} // namespace
