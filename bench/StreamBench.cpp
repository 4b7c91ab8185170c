// ortlan-compare's work in-process: the comparison streamed from two BMP
// files in the page cache, a block of rows at a time, on every worker the
// machine has. BM_Stream_ReadOnly reads both files the same way and does
// nothing else: it is the floor, as `cat FIRST SECOND > /dev/null` is for
// the whole process; read the other figures as ratios to it.
//   BM_Stream_Exact/Tolerant/Neighbourhood  count only, the benchmark pair
//   BM_Stream_NeighbourhoodUnrelated        every centre pixel fails
//   BM_Stream_MapAndMasked/sync:0|1         both pictures written as well,
//                                           with and without the final sync
//   BM_Stream_Analysis/method:0|2           the analysis of --json as well
//                                           (exact, neighbourhood): read it
//                                           against BM_Stream_Exact and
//                                           BM_Stream_Neighbourhood

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "PictureOutput.h"
#include "analysis/PassAnalysis.h"
#include "io/BmpRowSource.h"
#include "stream/ComparePass.h"

namespace {

// Opens a file before any timing starts. On failure it marks the benchmark as skipped and returns
// nothing, so a caller must test the result and return before its timing loop.
std::optional<BmpRowSource> openSource(benchmark::State& state, const std::string& path)
{
    auto source = BmpRowSource::Open(path, SystemFileOpener());
    if (!source) {
        state.SkipWithError("cannot open the benchmark file");
        return std::nullopt;
    }
    // `*source` is an lvalue, so without the move the return would ask for a copy of the opened
    // source.
    return std::move(*source);
}

// Called after the timing loop, when the iteration count is final. The factor 2 counts both files;
// MPix counts one image, so 8000 x 8000 gives 64.
void setCounters(benchmark::State& state, const BenchPair& pair)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pair.bytes()) * 2);
    state.counters["MPix"] = static_cast<double>(pair.width()) * pair.height() / 1e6;
    // Asked of default options: runPass changes nothing in them but the comparison settings.
    state.counters["workers"] = PassWorkers(PassOptions{});
}

// Runs the pass over the pair (or the first image against its unrelated
// twin) with observers made anew for each run by `makeObservers`, and
// `finish` run on them after the pass, inside the timing.
template <class MakeObservers, class Finish>
void runPass(benchmark::State& state, CompareSettings settings, BenchFile secondFile, MakeObservers makeObservers,
             Finish finish)
{
    BenchPair& pair = SharedBenchPair(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // Both sources are opened once and reused by every iteration, so opening is not part of the
    // figure.
    std::optional<BmpRowSource> first = openSource(state, BenchFilePath(pair, BenchFile::First));
    std::optional<BmpRowSource> second = openSource(state, BenchFilePath(pair, secondFile));
    if (!first || !second)
        return;
    PassOptions options;
    options.settings = settings;
    for (auto _ : state) {
        // Made inside the loop, so building the observers is timed too. This vector owns them and
        // the pass gets bare pointers; it must therefore outlive both the pass and `finish`.
        auto observers = makeObservers();
        std::vector<PassObserver*> pointers;
        for (auto& observer : observers)
            pointers.push_back(observer.get());
        const auto result = RunComparePass(*first, *second, options, pointers);
        if (!result)
            state.SkipWithError("the pass failed");
        finish(observers);
        benchmark::DoNotOptimize(result);
    }
    setCounters(state, pair);
}

// An empty vector of the type the other makers return, so runPass hands the pass an empty observer
// list and only the comparison is measured.
auto noObservers()
{
    return std::vector<std::unique_ptr<PassObserver>>{};
}

void nothingToFinish(std::vector<std::unique_ptr<PassObserver>>&) {}

void BM_Stream_ReadOnly(benchmark::State& state)
{
    BenchPair& pair = SharedBenchPair(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::optional<BmpRowSource> sources[2] = {openSource(state, BenchFilePath(pair, BenchFile::First)),
                                              openSource(state, BenchFilePath(pair, BenchFile::Second))};
    if (!sources[0] || !sources[1])
        return;
    // As many whole rows as fit the pass's default block size. With a block of 1,000,000 bytes and
    // rows of 24,000, that would be 41. The minimum of 1 matters when a single row exceeds the
    // block: a step of 0 would never end the loop below.
    const int64_t rows = std::max<int64_t>(1, PassOptions{}.blockBytes / sources[0]->blockBytes(1));
    // Sized from the first source but used for both, which relies on the pair's files having the
    // same row size.
    std::vector<uint8_t> block(static_cast<std::size_t>(sources[0]->blockBytes(rows)));
    for (auto _ : state) {
        // One file after the other, on this thread. The last block is cut to the rows left: 1000
        // rows in steps of 41 end with 16 rows at y = 984.
        for (auto& source : sources)
            for (int64_t y = 0; y < source->height(); y += rows)
                if (!source->readRows(y, std::min<int64_t>(rows, source->height() - y), block.data()))
                    state.SkipWithError("a read failed");
        benchmark::ClobberMemory();
    }
    setCounters(state, pair);
    // Must follow setCounters, which has just stored the pass's worker count under the same name.
    state.counters["workers"] = 1;
}
// Wall-clock time, here and for each benchmark below: the processor time of the calling thread
// would leave out what the pass's workers do.
BENCHMARK(BM_Stream_ReadOnly)->ORTLAN_BENCH_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Stream_Exact(benchmark::State& state)
{
    runPass(state, {CompareMethod::Exact, 0, 0}, BenchFile::Second, noObservers, nothingToFinish);
}
BENCHMARK(BM_Stream_Exact)->ORTLAN_BENCH_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Stream_Tolerant(benchmark::State& state)
{
    runPass(state, {CompareMethod::Tolerant, 10, 0}, BenchFile::Second, noObservers, nothingToFinish);
}
BENCHMARK(BM_Stream_Tolerant)->ORTLAN_BENCH_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Stream_Neighbourhood(benchmark::State& state)
{
    runPass(state, {CompareMethod::Neighbourhood, 10, 1}, BenchFile::Second, noObservers, nothingToFinish);
}
BENCHMARK(BM_Stream_Neighbourhood)->ORTLAN_BENCH_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();

// Differs from BM_Stream_Exact in the second file alone, so the gap between the two figures comes
// from the images' content.
void BM_Stream_ExactUnrelated(benchmark::State& state)
{
    runPass(state, {CompareMethod::Exact, 0, 0}, BenchFile::Unrelated, noObservers, nothingToFinish);
}
BENCHMARK(BM_Stream_ExactUnrelated)->ORTLAN_BENCH_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Stream_NeighbourhoodUnrelated(benchmark::State& state)
{
    runPass(state, {CompareMethod::Neighbourhood, 10, 1}, BenchFile::Unrelated, noObservers, nothingToFinish);
}
BENCHMARK(BM_Stream_NeighbourhoodUnrelated)->ORTLAN_BENCH_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Stream_MapAndMasked(benchmark::State& state)
{
    const bool sync = state.range(2) != 0;
    // The process id keeps two benchmark processes running at once from writing to the same
    // pictures.
    const std::string prefix =
        (std::filesystem::temp_directory_path() / ("ortlan-bench-" + std::to_string(::getpid()))).string();
    const std::string paths[2] = {prefix + "-map.bmp", prefix + "-masked.bmp"};
    runPass(
        state, {CompareMethod::Exact, 0, 0}, BenchFile::Second,
        [&] {
            std::vector<std::unique_ptr<PassObserver>> observers;
            observers.push_back(std::make_unique<PictureOutput>(paths[0], PictureOutput::Kind::Map));
            observers.push_back(std::make_unique<PictureOutput>(paths[1], PictureOutput::Kind::Masked));
            return observers;
        },
        [&](std::vector<std::unique_ptr<PassObserver>>& observers) {
            // The unchecked cast holds because the maker above creates nothing but PictureOutput
            // objects. Finishing happens within the timing, so the cost of the sync shows in the
            // sync:1 figure.
            for (auto& observer : observers)
                if (!static_cast<PictureOutput&>(*observer).finish(sync).empty())
                    state.SkipWithError("a picture could not be written");
        });
    // Outside the timing, after the last iteration; each iteration writes to the same two paths.
    // If runPass returned early there may be nothing to remove, and the failure is ignored.
    for (const std::string& path : paths)
        std::remove(path.c_str());
}
// Two products, not one: a single product over both sizes would add 1000 x 8000 and 8000 x 1000.
// This gives four runs, each square size with sync 0 and 1.
BENCHMARK(BM_Stream_MapAndMasked)
    ->ArgsProduct({{1000}, {1000}, {0, 1}})
    ->ArgsProduct({{8000}, {8000}, {0, 1}})
    ->ArgNames({"w", "h", "sync"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Stream_Analysis(benchmark::State& state)
{
    const auto method = static_cast<CompareMethod>(state.range(2));
    // Method 2 yields {Neighbourhood, 10, 1}, exactly what BM_Stream_Neighbourhood uses, so the
    // two figures differ by the analysis alone.
    const CompareSettings settings{method, method == CompareMethod::Exact ? 0 : 10, 1};
    runPass(
        state, settings, BenchFile::Second,
        [&] {
            std::vector<std::unique_ptr<PassObserver>> observers;
            // Takes the same settings as the pass it observes; keep the two together when changing
            // either.
            observers.push_back(std::make_unique<PassAnalysis>(settings, 10));
            return observers;
        },
        [&](std::vector<std::unique_ptr<PassObserver>>& observers) {
            // The maker creates exactly one observer, a PassAnalysis, so index 0 and the cast
            // hold. Taking the result here puts its cost inside the timing.
            benchmark::DoNotOptimize(static_cast<PassAnalysis&>(*observers[0]).result());
        });
}
BENCHMARK(BM_Stream_Analysis)
    ->ArgsProduct({{1000}, {1000}, {0, 2}})
    ->ArgsProduct({{8000}, {8000}, {0, 2}})
    ->ArgNames({"w", "h", "method"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
