// The pane renderers on the benchmark pairs, after a real exact comparison so
// that the map holds the mixture of matched and unmatched pixels a user sees.
// Each renders into one raster made (and touched) once per size, as a pane
// renders into its existing image. Read each figure as a ratio to
// BM_Baseline_ReadTwoWriteOne at the same size.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <utility>

#include "BenchImages.h"
#include "doc/COrtlanDocIP.h"
#include "render/PaneRenderers.h"
#include "render/PaneWindow.h"

namespace {

// The pair with its map written by an exact comparison, done once per size.
BenchPair& ComparedPair(benchmark::State& state)
{
    BenchPair& pair = SharedBenchPair(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    static std::map<BenchPair*, bool> compared;
    if (!compared[&pair])
        compared[&pair] = COrtlanDocIP().CompareExact(pair.first(), pair.second(), pair.map()) == 1;
    if (!compared[&pair])
        state.SkipWithError("the engine refused the pair");
    return pair;
}

PaneImages ImagesOf(const BenchPair& pair)
{
    return PaneImages{pair.first(), pair.second(), pair.map()};
}

RasterTarget& SharedRaster(int width, int height)
{
    static std::map<std::pair<int, int>, std::unique_ptr<RasterTarget>> rasters;
    auto& raster = rasters[{width, height}];
    if (!raster)
        raster = std::make_unique<RasterTarget>(width, height);
    return *raster;
}

// `imagesRead`: how many 3-byte-per-pixel buffers the renderer reads; it also
// writes one 4-byte-per-pixel raster.
template <class Render>
void runRenderer(benchmark::State& state, int imagesRead, Render render)
{
    BenchPair& pair = ComparedPair(state);
    const PaneImages images = ImagesOf(pair);
    RasterTarget& target = SharedRaster(pair.width(), pair.height());
    for (auto _ : state) {
        render(images, target);
        benchmark::ClobberMemory();
    }
    const int64_t pixels = int64_t{pair.width()} * pair.height();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * pixels * (3 * imagesRead + 4));
    state.counters["MPix"] = static_cast<double>(pixels) / 1e6;
}

void BM_Render_SlotImage(benchmark::State& state)
{
    runRenderer(state, 1, [](const PaneImages& s, PixelTarget& t) { RenderImage(s.first, t); });
}
BENCHMARK(BM_Render_SlotImage)->ORTLAN_BENCH_SIZES->Unit(benchmark::kMillisecond);

void BM_Render_ComparisonMap(benchmark::State& state)
{
    runRenderer(state, 1, [](const PaneImages& s, PixelTarget& t) { RenderComparisonMap(s.map, t); });
}
BENCHMARK(BM_Render_ComparisonMap)->ORTLAN_BENCH_SIZES->Unit(benchmark::kMillisecond);

void BM_Render_MaskedImage(benchmark::State& state)
{
    runRenderer(state, 2, [](const PaneImages& s, PixelTarget& t) { RenderMaskedImage(s.map, s.first, t); });
}
BENCHMARK(BM_Render_MaskedImage)->ORTLAN_BENCH_SIZES->Unit(benchmark::kMillisecond);

} // namespace
