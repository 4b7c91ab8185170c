// PNG files in-process: decoding a one-megapixel picture, and writing the
// pictures the report makes of a pair.
//   BM_Png_Decode/ahead:1   rows decoded ahead on the decoder's own thread
//   BM_Png_Decode/ahead:0   rows decoded on the reader's thread (one core)
//   BM_Png_Encode/palette:* the map written with a four-colour palette, or a
//                           picture in three bytes a pixel
// Read the decode figures as MPix/s, on a screenshot-like picture
// (content:0, mostly flat areas) and a photo-like one (content:1, the
// benchmark pair's noisy first image).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BenchImages.h"
#include "ComparisonPicture.h"
#include "encode/PngEncoder.h"
#include "io/PictureSource.h"

namespace {

constexpr int kSide = 1000;

// A screen's worth of flat panels with lines of dark marks on them, as
// screenshots are; or the benchmark pair's noisy picture.
std::vector<uint8_t> pictureRows(int content)
{
    if (content == 1) {
        const ImageDesc first = SharedBenchPair(kSide, kSide).first();
        return std::vector<uint8_t>(first.pixels, first.pixels + int64_t{first.rowBytes} * first.height);
    }
    std::vector<uint8_t> rows(static_cast<std::size_t>(kSide) * kSide * 3);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = &rows[(static_cast<std::size_t>(y) * kSide + x) * 3];
            const bool panel = x > 200 && (y / 170) % 2 == 0;
            const bool mark = panel && y % 20 < 9 && (x * 7 + y * 3) % 11 < 5;
            const uint8_t v = x < 200 ? 48 : mark ? 40 : panel ? 255 : 240;
            p[0] = p[1] = p[2] = v;
        }
    return rows;
}

// The picture as a PNG file in the temporary folder, written once.
const std::string& pngFile(int content)
{
    static std::map<int, std::string> files;
    std::string& path = files[content];
    if (path.empty()) {
        const std::vector<uint8_t> rows = pictureRows(content);
        PngEncoder::MemorySink png;
        PngEncoder encoder(png, kSide, kSide, 3);
        encoder.writeRows(rows.data(), kSide, kSide * 3);
        path = "/tmp/ortlan-bench-png-" + std::to_string(::getpid()) + "-" + std::to_string(content) + ".png";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.bytes.data()), static_cast<std::streamsize>(png.bytes.size()));
        static struct Remove {
            ~Remove()
            {
                for (const auto& [content, file] : files)
                    std::remove(file.c_str());
            }
        } remove;
    }
    return path;
}

void BM_Png_Decode(benchmark::State& state)
{
    const std::string& path = pngFile(static_cast<int>(state.range(1)));
    PictureOptions options;
    options.png.decodeAhead = state.range(0) != 0;
    std::vector<uint8_t> block;
    for (auto _ : state) {
        auto source = OpenPicture(path, SystemFileOpener(), options);
        if (!source) {
            state.SkipWithError("cannot open the picture");
            return;
        }
        RowSource& s = **source;
        block.resize(static_cast<std::size_t>(s.blockBytes(64)));
        for (int64_t y = 0; y < s.height(); y += 64) {
            const int64_t count = std::min<int64_t>(64, s.height() - y);
            if (!s.readRows(y, count, block.data()))
                state.SkipWithError("a read failed");
        }
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["MPix/s"] = benchmark::Counter(kSide * kSide / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Png_Decode)
    ->ArgNames({"ahead", "content"})
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->UseRealTime() // the decoding thread works beside the reader
    ->Unit(benchmark::kMillisecond);

void BM_Png_Encode(benchmark::State& state)
{
    const bool palette = state.range(0) != 0;
    // A map: white with a few black marks; or the screenshot.
    const std::vector<uint8_t> rows = pictureRows(0);
    // The map as the pictures hand it over: a palette index a pixel.
    std::vector<uint8_t> indices(rows.size() / 3);
    for (std::size_t p = 0; p < indices.size(); ++p)
        indices[p] = rows[3 * p] == 40 ? kUnmatchedIndex : kEqualIndex;
    for (auto _ : state) {
        PngEncoder::MemorySink png;
        png.bytes.reserve(1 << 20);
        if (palette) {
            PngEncoder encoder(png, kSide, kSide, ThreeStatePalette());
            encoder.writeIndexRows(indices.data(), kSide, kSide);
        } else {
            PngEncoder encoder(png, kSide, kSide, 3);
            encoder.writeRows(rows.data(), kSide, kSide * 3);
        }
        state.counters["bytes"] = static_cast<double>(png.bytes.size());
    }
    state.counters["MPix/s"] = benchmark::Counter(kSide * kSide / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Png_Encode)->ArgName("palette")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
