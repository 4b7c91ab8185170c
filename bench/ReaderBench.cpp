// The BMP reader: LoadBmpFile of a bottom-up 24-bit file into a fresh slot
// buffer, as a load does it, with the file in the page cache. The files are
// written once per process into the temporary folder (from the benchmark
// pair's first image) and removed at exit. A load is not a single pass over
// memory like the baseline: it is bound by copying from the page cache and by
// the first touch of the new buffer, so read it as MB/s of file.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "BenchFiles.h"
#include "doc/COrtlanDoc.h"
#include "platform/SilentPlatform.h"

namespace {

void BM_Reader_LoadBmpFile(benchmark::State& state)
{
    BenchPair& pair = SharedBenchPair(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::string& path = BenchFilePath(pair, BenchFile::First);
    if (path.empty()) {
        state.SkipWithError("cannot write the benchmark file");
        return;
    }
    SilentPlatform platform;
    {
        COrtlanDoc warmUp(platform); // brings the whole file into the page cache
        warmUp.LoadBmpFile(SLOT_FIRST, path);
    }
    for (auto _ : state) {
        // A new document each time: every load reads into a freshly allocated buffer.
        COrtlanDoc doc(platform);
        if (doc.LoadBmpFile(SLOT_FIRST, path) != 1)
            state.SkipWithError("the reader refused the file");
        benchmark::ClobberMemory();
    }
    const int64_t fileBytes = static_cast<int64_t>(std::filesystem::file_size(path));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * fileBytes);
    state.counters["MPix"] = static_cast<double>(pair.width()) * pair.height() / 1e6;
}
BENCHMARK(BM_Reader_LoadBmpFile)->ORTLAN_BENCH_SIZES->Unit(benchmark::kMillisecond);

} // namespace
