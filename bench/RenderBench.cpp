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
#include "engine/COrtlanDocIP.h"
#include "render/PaneRenderers.h"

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

DisplaySnapshotState SnapshotOf(const BenchPair& pair)
{
    DisplaySnapshotState snapshot{};
    const ImageDesc slots[SLOT_COUNT] = {pair.map(), pair.first(), pair.second()};
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        snapshot.pixels[slot] = slots[slot].pixels;
        snapshot.width[slot] = slots[slot].width;
        snapshot.height[slot] = slots[slot].height;
        snapshot.bytesPerPixel[slot] = slots[slot].bytesPerPixel;
        snapshot.rowBytes[slot] = slots[slot].rowBytes;
        snapshot.state[slot] = SLOT_LOADED;
    }
    snapshot.compared = 1;
    return snapshot;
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
    const DisplaySnapshotState snapshot = SnapshotOf(pair);
    RasterTarget& target = SharedRaster(pair.width(), pair.height());
    for (auto _ : state) {
        render(snapshot, target);
        benchmark::ClobberMemory();
    }
    const int64_t pixels = int64_t{pair.width()} * pair.height();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * pixels * (3 * imagesRead + 4));
    state.counters["MPix"] = static_cast<double>(pixels) / 1e6;
}

void BM_Render_SlotImage(benchmark::State& state)
{
    runRenderer(state, 1, [](const DisplaySnapshotState& s, PixelTarget& t) { RenderSlotImage(s, SLOT_FIRST, t); });
}
BENCHMARK(BM_Render_SlotImage)->ORTLAN_BENCH_SIZES->Unit(benchmark::kMillisecond);

void BM_Render_ComparisonMap(benchmark::State& state)
{
    runRenderer(state, 1, [](const DisplaySnapshotState& s, PixelTarget& t) { RenderComparisonMap(s, t); });
}
BENCHMARK(BM_Render_ComparisonMap)->ORTLAN_BENCH_SIZES->Unit(benchmark::kMillisecond);

void BM_Render_MaskedImage(benchmark::State& state)
{
    runRenderer(state, 2, [](const DisplaySnapshotState& s, PixelTarget& t) { RenderMaskedImage(s, t); });
}
BENCHMARK(BM_Render_MaskedImage)->ORTLAN_BENCH_SIZES->Unit(benchmark::kMillisecond);

} // namespace
