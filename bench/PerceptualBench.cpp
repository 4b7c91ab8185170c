// The perceptual method over whole pictures in memory, on the benchmark
// pairs (about 1.2 % of pixels differing, as in a screenshot suite) and on
// the worst case, a pair where every pixel differs. Read each figure against
// BM_Core_Exact at the same size (EngineBench.cpp): the same bytes are
// counted. The anti-aliasing detector is asked for every differing pixel
// unless anti-aliased pixels are counted.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <vector>

#include "BenchImages.h"
#include "perceptual/ComparePerceptual.h"

namespace {

using perceptual::Metric;

// The first picture with every byte's top bit flipped: every pixel differs.
ImageDesc unrelatedTo(const BenchPair& pair)
{
    static std::map<std::size_t, std::vector<uint8_t>> pictures;
    std::vector<uint8_t>& flipped = pictures[pair.bytes()];
    if (flipped.empty()) {
        const ImageDesc first = pair.first();
        flipped.assign(first.pixels, first.pixels + pair.bytes());
        for (uint8_t& byte : flipped)
            byte ^= 0x80;
    }
    ImageDesc desc = pair.first();
    desc.pixels = flipped.data();
    return desc;
}

void runPerceptual(benchmark::State& state, Metric metric, bool countAntialiased, bool unrelated)
{
    BenchPair& pair = SharedBenchPair(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const ImageDesc second = unrelated ? unrelatedTo(pair) : pair.second();
    const perceptual::Settings settings{metric, perceptual::kDefaultThreshold, countAntialiased};
    int64_t unmatched = 0;
    for (auto _ : state) {
        unmatched = perceptual::ComparePictures(pair.first(), second, settings).unmatched;
        benchmark::DoNotOptimize(unmatched);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pair.bytes()) * 3);
    state.counters["MPix"] = static_cast<double>(pair.width()) * pair.height() / 1e6;
    state.counters["unmatched"] = static_cast<double>(unmatched);
}

void BM_Perceptual_Oklab(benchmark::State& state) { runPerceptual(state, Metric::Oklab, false, false); }
BENCHMARK(BM_Perceptual_Oklab)->ORTLAN_BENCH_SIZES->Unit(benchmark::kMillisecond);

void BM_Perceptual_Yiq(benchmark::State& state) { runPerceptual(state, Metric::Yiq, false, false); }
BENCHMARK(BM_Perceptual_Yiq)->ORTLAN_BENCH_SIZES->Unit(benchmark::kMillisecond);

void BM_Perceptual_OklabCountingAntialiased(benchmark::State& state) { runPerceptual(state, Metric::Oklab, true, false); }
BENCHMARK(BM_Perceptual_OklabCountingAntialiased)->ORTLAN_BENCH_SIZES->Unit(benchmark::kMillisecond);

void BM_Perceptual_OklabUnrelated(benchmark::State& state) { runPerceptual(state, Metric::Oklab, false, true); }
// A second a megapixel: at 1 megapixel only.
BENCHMARK(BM_Perceptual_OklabUnrelated)->Args({1000, 1000})->Unit(benchmark::kMillisecond);

void BM_Perceptual_YiqUnrelated(benchmark::State& state) { runPerceptual(state, Metric::Yiq, false, true); }
BENCHMARK(BM_Perceptual_YiqUnrelated)->Args({1000, 1000})->Unit(benchmark::kMillisecond);

} // namespace
