// The memory-bandwidth baseline: one pass that reads two images and writes
// one map of the same size, as simple as a loop can be. Every other figure of
// this binary is meant to be read as a ratio to this one at the same size.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#include "BenchImages.h"

namespace {

void baselinePass(const uint8_t* __restrict a, const uint8_t* __restrict b, uint8_t* __restrict out, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(a[i] == b[i]);
}

void BM_Baseline_ReadTwoWriteOne(benchmark::State& state)
{
    BenchPair& pair = SharedBenchPair(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        baselinePass(pair.first().pixels, pair.second().pixels, pair.map().pixels, pair.bytes());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pair.bytes()) * 3);
    state.counters["MPix"] = static_cast<double>(pair.width()) * pair.height() / 1e6;
}
BENCHMARK(BM_Baseline_ReadTwoWriteOne)->ORTLAN_BENCH_SIZES->Unit(benchmark::kMillisecond);

} // namespace
