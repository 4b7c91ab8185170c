// The BMP reader: LoadBmpFile of a bottom-up 24-bit file into a fresh slot
// buffer, as a load does it, with the file in the page cache. The files are
// written once per process into the temporary folder (from the benchmark
// pair's first image) and removed at exit. A load is not a single pass over
// memory like the baseline: it is bound by copying from the page cache and by
// the first touch of the new buffer, so read it as MB/s of file.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "BenchImages.h"
#include "BmpWriter.h"
#include "doc/COrtlanDoc.h"
#include "platform/SilentPlatform.h"

namespace {


class BenchFiles {
public:
    ~BenchFiles()
    {
        for (const auto& [size, path] : m_paths)
            std::remove(path.c_str());
    }

    // The file for the pair of this size, or an empty path when it could not be written.
    const std::string& fileFor(BenchPair& pair)
    {
        std::string& path = m_paths[{pair.width(), pair.height()}];
        if (path.empty()) {
            const std::string candidate = (std::filesystem::temp_directory_path() /
                                           ("ortlan-bench-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(pair.width()) + "x" + std::to_string(pair.height()) + ".bmp"))
                                              .string();
            const ImageDesc first = pair.first();
            BmpFileWriter writer(candidate, first.width, first.height);
            std::vector<uint8_t> line(static_cast<std::size_t>(writer.lineBytes()), 0);
            for (int64_t y = 0; y < first.height; ++y) {
                std::copy_n(first.row(y), int64_t{first.width} * 3, line.begin());
                writer.writeLines(y, 1, line.data());
            }
            const std::string error = writer.commit(false);
            if (error.empty())
                path = candidate;
            else
                std::cerr << error << '\n';
        }
        return path;
    }

private:
    std::map<std::pair<int, int>, std::string> m_paths;
};

BenchFiles g_files;

void BM_Reader_LoadBmpFile(benchmark::State& state)
{
    BenchPair& pair = SharedBenchPair(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const std::string& path = g_files.fileFor(pair);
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
