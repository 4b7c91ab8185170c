// The comparison engine's cores and the Result command's count on the
// benchmark pairs. Read each figure as a ratio to BM_Baseline_ReadTwoWriteOne
// at the same size: the same bytes are counted, so bytes_per_second compares
// directly.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "BenchImages.h"
#include "engine/CompareCores.h"
#include "engine/CountMatchedPixels.h"

namespace {

// The store's starting thresholds.
constexpr int32_t kLuminance = 10;
constexpr int32_t kRange = 1;

void setCounters(benchmark::State& state, const BenchPair& pair)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pair.bytes()) * 3);
    state.counters["MPix"] = static_cast<double>(pair.width()) * pair.height() / 1e6;
}

template <class Compare>
void runCore(benchmark::State& state, Compare compare)
{
    BenchPair& pair = SharedBenchPair(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        if (compare(pair.first(), pair.second(), pair.map()) != -1)
            state.SkipWithError("the core refused the pair");
        benchmark::ClobberMemory();
    }
    setCounters(state, pair);
}

void BM_Core_Exact(benchmark::State& state)
{
    runCore(state, [](const ImageDesc& a, const ImageDesc& b, const ImageDesc& m) {
        return CompareExactCore(a, b, m);
    });
}
BENCHMARK(BM_Core_Exact)->ORTLAN_BENCH_SIZES->Unit(benchmark::kMillisecond);

void BM_Core_Tolerant(benchmark::State& state)
{
    runCore(state, [](const ImageDesc& a, const ImageDesc& b, const ImageDesc& m) {
        return CompareTolerantCore(a, b, m, kLuminance);
    });
}
BENCHMARK(BM_Core_Tolerant)->ORTLAN_BENCH_SIZES->Unit(benchmark::kMillisecond);

void BM_Core_Neighbourhood(benchmark::State& state)
{
    runCore(state, [](const ImageDesc& a, const ImageDesc& b, const ImageDesc& m) {
        return CompareNeighbourhoodCore(a, b, m, kLuminance, kRange);
    });
}
BENCHMARK(BM_Core_Neighbourhood)->ORTLAN_BENCH_SIZES->Unit(benchmark::kMillisecond);

// The neighbourhood method's own case: the whole second image is the first
// moved right by one pixel, so every pixel fails the centre test and is
// decided by its window.
void BM_Core_NeighbourhoodShifted(benchmark::State& state)
{
    BenchPair& pair = SharedBenchPair(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    static std::map<std::size_t, std::vector<uint8_t>> shiftedPictures;
    std::vector<uint8_t>& shifted = shiftedPictures[pair.bytes()];
    if (shifted.empty()) {
        shifted.assign(pair.bytes(), 0);
        const ImageDesc first = pair.first();
        for (int y = 0; y < first.height; ++y) {
            const std::size_t row = static_cast<std::size_t>(y) * first.rowBytes;
            std::memcpy(shifted.data() + row + 3, first.pixels + row, static_cast<std::size_t>(first.rowBytes) - 3);
        }
    }
    ImageDesc second = pair.second();
    second.pixels = shifted.data();
    for (auto _ : state) {
        if (CompareNeighbourhoodCore(pair.first(), second, pair.map(), kLuminance, kRange) != -1)
            state.SkipWithError("the core refused the pair");
        benchmark::ClobberMemory();
    }
    setCounters(state, pair);
}
BENCHMARK(BM_Core_NeighbourhoodShifted)->ORTLAN_BENCH_SIZES->Unit(benchmark::kMillisecond);

// The Result command's count over a real map: the exact comparison's.
void BM_Count_MatchedPixels(benchmark::State& state)
{
    BenchPair& pair = SharedBenchPair(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (CompareExactCore(pair.first(), pair.second(), pair.map()) != -1)
        state.SkipWithError("the core refused the pair");
    int64_t matched = 0;
    for (auto _ : state) {
        matched = CountMatchedPixels(pair.map());
        benchmark::DoNotOptimize(matched);
    }
    setCounters(state, pair);
    state.counters["matched"] = static_cast<double>(matched);
}
BENCHMARK(BM_Count_MatchedPixels)->ORTLAN_BENCH_SIZES->Unit(benchmark::kMillisecond);

} // namespace
