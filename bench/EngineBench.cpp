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

// Credits three buffers per iteration, two pictures and the map: 9,000,000 bytes for 1000 x 1000.
// Call it after the timing loop, when the iteration count is final.
void setCounters(benchmark::State& state, const BenchPair& pair)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pair.bytes()) * 3);
    state.counters["MPix"] = static_cast<double>(pair.width()) * pair.height() / 1e6;
}

// Times one core on the shared pair. compare takes the first picture, the second and the map, and
// must return -1 for a completed comparison; any other value is reported as an error. The pair is
// fetched before the loop, so making it is not timed.
template <class Compare>
void runCore(benchmark::State& state, Compare compare)
{
    BenchPair& pair = SharedBenchPair(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        if (compare(pair.first(), pair.second(), pair.map()) != -1)
            state.SkipWithError("the core refused the pair");
        // Makes the compiler treat the map's bytes as read, so that writing them cannot be dropped
        // as useless work.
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
    // The lambda supplies the threshold, which lets runCore call cores with different parameter
    // lists in the same way.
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
    // The library may call this function several times for one size, so the shifted picture is
    // kept between calls. The byte count as key tells the two registered sizes apart: 3,000,000
    // and 192,000,000.
    static std::map<std::size_t, std::vector<uint8_t>> shiftedPictures;
    std::vector<uint8_t>& shifted = shiftedPictures[pair.bytes()];
    if (shifted.empty()) {
        shifted.assign(pair.bytes(), 0);
        const ImageDesc first = pair.first();
        for (int y = 0; y < first.height; ++y) {
            const std::size_t row = static_cast<std::size_t>(y) * first.rowBytes;
            // Pixel x receives the first picture's pixel x - 1. The copy is one pixel short of a
            // row, so the last column is dropped and nothing spills into the next row; column 0
            // keeps the zeros from assign.
            std::memcpy(shifted.data() + row + 3, first.pixels + row, static_cast<std::size_t>(first.rowBytes) - 3);
        }
    }
    // A copy of the description, so pointing it at the shifted bytes leaves the shared pair as it
    // was. Size and row length still hold, since both pictures have the same layout.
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

// The same pair with 4 bytes a pixel (alpha 255), as PNG pictures with
// alpha are compared: read as a ratio to the 3-byte core at the same size,
// per pixel (MPix/s), since a 4-byte pixel has a third more bytes.
struct AlphaPair {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> first, second, map;
    // Rows lie end to end without padding. The result points into the vector, so it is valid only
    // until that vector is resized.
    ImageDesc desc(std::vector<uint8_t>& pixels) const { return ImageDesc{pixels.data(), width, height, 4, 4 * width}; }
};

// Builds the 4-byte copy of the shared pair on the first request for a size; an empty first
// picture marks an entry not filled yet. The 3-byte pair stays in memory beside it. References
// into the map stay valid when other sizes are added.
AlphaPair& sharedAlphaPair(int width, int height)
{
    static std::map<std::pair<int, int>, AlphaPair> pairs;
    AlphaPair& alpha = pairs[{width, height}];
    if (alpha.first.empty()) {
        BenchPair& pair = SharedBenchPair(width, height);
        alpha.width = width;
        alpha.height = height;
        const auto widen = [&](const ImageDesc& image, std::vector<uint8_t>& out) {
            out.resize(static_cast<std::size_t>(width) * height * 4);
            for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
                // Counting straight through all pixels works because the 3-byte rows have no
                // padding either. Pixel 2 goes from bytes 6..8 to bytes 8..10, with its alpha at
                // byte 11.
                std::memcpy(&out[4 * i], image.pixels + 3 * i, 3);
                out[4 * i + 3] = 255;
            }
        };
        widen(pair.first(), alpha.first);
        widen(pair.second(), alpha.second);
        alpha.map.assign(alpha.first.size(), 0);
    }
    return alpha;
}

// Like runCore, with -1 as the only accepted result, but on the 4-byte pair and with a rate in
// pixels instead of bytes.
template <class Compare>
void runAlphaCore(benchmark::State& state, Compare compare)
{
    AlphaPair& pair = sharedAlphaPair(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        if (compare(pair.desc(pair.first), pair.desc(pair.second), pair.desc(pair.map)) != -1)
            state.SkipWithError("the core refused the pair");
        benchmark::ClobberMemory();
    }
    // The library multiplies this per-iteration value by the iterations and divides by the time:
    // one megapixel in 2 ms shows as 500 MPix/s.
    state.counters["MPix/s"] = benchmark::Counter(static_cast<double>(pair.width) * pair.height / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Core_ExactAlpha(benchmark::State& state)
{
    runAlphaCore(state, [](const ImageDesc& a, const ImageDesc& b, const ImageDesc& m) {
        return CompareExactCore(a, b, m);
    });
}
// The larger size is 16 megapixels here, not 64, so only the 1000 x 1000 figure has a 3-byte
// counterpart of the same size.
BENCHMARK(BM_Core_ExactAlpha)->Args({1000, 1000})->Args({4000, 4000})->Unit(benchmark::kMillisecond);

void BM_Core_TolerantAlpha(benchmark::State& state)
{
    runAlphaCore(state, [](const ImageDesc& a, const ImageDesc& b, const ImageDesc& m) {
        return CompareTolerantCore(a, b, m, kLuminance);
    });
}
BENCHMARK(BM_Core_TolerantAlpha)->Args({1000, 1000})->Args({4000, 4000})->Unit(benchmark::kMillisecond);

void BM_Core_NeighbourhoodAlpha(benchmark::State& state)
{
    runAlphaCore(state, [](const ImageDesc& a, const ImageDesc& b, const ImageDesc& m) {
        return CompareNeighbourhoodCore(a, b, m, kLuminance, kRange);
    });
}
BENCHMARK(BM_Core_NeighbourhoodAlpha)->Args({1000, 1000})->Args({4000, 4000})->Unit(benchmark::kMillisecond);

// The Result command's count over a real map: the exact comparison's.
void BM_Count_MatchedPixels(benchmark::State& state)
{
    BenchPair& pair = SharedBenchPair(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // The map is shared with the other benchmarks and may hold another method's result, so it is
    // filled again here, outside the timed loop. An error reported before the loop keeps the loop
    // from running.
    if (CompareExactCore(pair.first(), pair.second(), pair.map()) != -1)
        state.SkipWithError("the core refused the pair");
    int64_t matched = 0;
    for (auto _ : state) {
        matched = CountMatchedPixels(pair.map());
        benchmark::DoNotOptimize(matched);
    }
    // Credits the bytes of all three buffers although the count is handed only the map, which
    // makes the ratio to the baseline a plain ratio of times.
    setCounters(state, pair);
    state.counters["matched"] = static_cast<double>(matched);
}
BENCHMARK(BM_Count_MatchedPixels)->ORTLAN_BENCH_SIZES->Unit(benchmark::kMillisecond);

} // namespace
