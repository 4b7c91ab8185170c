// The pane renderers on the benchmark pairs, after a real exact comparison so
// that the map holds the mixture of matched and unmatched pixels a user sees.
// Each renders into one raster made (and touched) once per size, as a pane
// renders into its existing image. Read each figure as a ratio to
// BM_Baseline_ReadTwoWriteOne at the same size.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "BenchImages.h"
#include "analysis/MapPyramid.h"
#include "analysis/RegionOrder.h"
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

// The map's pyramid of the compared pair, made once per size.
const MapPyramid& SharedPyramid(BenchPair& pair)
{
    static std::map<BenchPair*, std::unique_ptr<MapPyramid>> pyramids;
    auto& pyramid = pyramids[&pair];
    if (!pyramid)
        pyramid = std::make_unique<MapPyramid>(pair.map());
    return *pyramid;
}

// The zooms a pane is drawn at: 1/32, 1/16, the factor at which 8000 pixels
// fill 1130 (a pane of the window benchmark at 全体表示), 1 and 16.
PaneZoom ZoomOf(int64_t code)
{
    return code == 99 ? PaneZoom::Ratio(1130, 8000) : PaneZoom{static_cast<int>(code)};
}

// One pane's window of 1600 x 1000 device pixels onto the middle of its
// zoomed picture: picture (0..3: first, second, map, masked) and zoom code,
// the map's pyramid given. Read as milliseconds against the window's 4 ms.
void BM_Render_PaneWindow(benchmark::State& state)
{
    BenchPair& pair = ComparedPair(state);
    PaneImages images = ImagesOf(pair);
    images.unmatched = &SharedPyramid(pair);
    const PaneZoom zoom = ZoomOf(state.range(3));
    RasterTarget& target = SharedRaster(1600, 1000);
    const int64_t left = std::max<int64_t>(0, zoom.deviceLength(pair.width()) / 2 - 800);
    const int64_t top = std::max<int64_t>(0, zoom.deviceLength(pair.height()) / 2 - 500);
    const PaneWindow window{static_cast<PanePicture>(state.range(2)), zoom, left, top, 0xFFC0C0C0u, 0xFF707070u};
    for (auto _ : state) {
        RenderPaneWindow(images, window, target);
        benchmark::ClobberMemory();
    }
    state.counters["factor"] = zoom.factor();
}
BENCHMARK(BM_Render_PaneWindow)
    ->ArgsProduct({{8000}, {8000}, {0, 2, 3}, {-5, -4, -3, 99, 0, 4}})
    ->Unit(benchmark::kMillisecond);

// Made with each comparison: the map's pyramid, and the regions found from
// it with their largest-first order (the window's background search).
void BM_Pyramid_Build(benchmark::State& state)
{
    BenchPair& pair = ComparedPair(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(MapPyramid(pair.map()));
}
BENCHMARK(BM_Pyramid_Build)->ORTLAN_BENCH_SIZES->Unit(benchmark::kMillisecond);

void BM_Regions_FromPyramid(benchmark::State& state)
{
    BenchPair& pair = ComparedPair(state);
    const MapPyramid& pyramid = SharedPyramid(pair);
    std::size_t regions = 0;
    for (auto _ : state) {
        const std::vector<Region> found = FindRegions(pyramid);
        benchmark::DoNotOptimize(LargestFirst(found));
        regions = found.size();
    }
    state.counters["regions"] = static_cast<double>(regions);
}
BENCHMARK(BM_Regions_FromPyramid)->ORTLAN_BENCH_SIZES->Unit(benchmark::kMillisecond);

} // namespace
