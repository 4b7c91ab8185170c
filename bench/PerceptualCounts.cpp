// ortlan_perceptual_counts FIRST SECOND: how many pixels the perceptual
// method leaves unmatched at every threshold step, for each metric and both
// anti-aliasing settings, as JSON lines, for bench/compare_perceptual_peers.sh
// to hold against the peers' counts:
//   {"metric":"oklab","countAntialiased":false,"width":W,"height":H,"unmatched":[n0,...,n1000]}
// Entry k is for threshold k / 1000. Reads both pictures whole.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "io/InputFile.h"
#include "io/PictureSource.h"
#include "perceptual/ComparePerceptual.h"

namespace {

// desc points into bytes, so the two belong together: resizing bytes, or copying the struct, would
// leave a desc that refers to the wrong buffer.
struct Picture {
    std::vector<uint8_t> bytes;
    ImageDesc desc{};
};

// Reads all rows in one call into a block sized by the source, then packs them end to end into
// picture. When the read fails it returns false and leaves picture untouched.
bool readWhole(RowSource& source, Picture& picture)
{
    const int64_t height = source.height();
    std::vector<uint8_t> block(static_cast<std::size_t>(source.blockBytes(height)));
    auto rows = source.readRows(0, height, block.data());
    if (!rows)
        return false;
    const int32_t rowBytes = source.width() * source.bytesPerPixel();
    picture.bytes.resize(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height));
    // Each row is looked up through row(y), so the packing does not depend on how rows are laid
    // out in the block.
    for (int64_t y = 0; y < height; ++y)
        std::copy_n(rows->row(y), rowBytes, picture.bytes.data() + y * rowBytes);
    picture.desc = ImageDesc{picture.bytes.data(), source.width(), source.height(), source.bytesPerPixel(), rowBytes};
    return true;
}

} // namespace

// Exits with 2 on wrong usage or an unreadable picture, before anything goes to standard output,
// and with 0 once all four lines are printed.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: ortlan_perceptual_counts FIRST SECOND\n");
        return 2;
    }
    std::unique_ptr<RowSource> sources[2];
    for (int i = 0; i < 2; ++i) {
        auto source = OpenPicture(argv[i + 1], SystemFileOpener());
        if (!source) {
            std::fprintf(stderr, "%s: cannot be read\n", argv[i + 1]);
            return 2;
        }
        sources[i] = std::move(*source);
    }
    // Has to come before readWhole, which takes the pixel size and the row length from the sources
    // as they stand after this call.
    MatchPixelSizes(sources[0], sources[1]);
    Picture pictures[2];
    for (int i = 0; i < 2; ++i)
        if (!readWhole(*sources[i], pictures[i])) {
            std::fprintf(stderr, "%s: cannot be read\n", argv[i + 1]);
            return 2;
        }
    for (const auto metric : {perceptual::Metric::Oklab, perceptual::Metric::Yiq})
        for (const bool countAntialiased : {false, true}) {
            const perceptual::Settings settings{metric, perceptual::kDefaultThreshold, countAntialiased};
            // One comparison per metric and setting serves the whole line: every threshold step is
            // then read from its counts.
            const perceptual::Counts counts = perceptual::ComparePictures(pictures[0].desc, pictures[1].desc, settings);
            // The printed size is the smaller of each dimension: 100 x 80 against 90 x 100 gives
            // 90 x 80.
            const int32_t width = std::min(pictures[0].desc.width, pictures[1].desc.width);
            const int32_t height = std::min(pictures[0].desc.height, pictures[1].desc.height);
            std::printf("{\"metric\":\"%s\",\"countAntialiased\":%s,\"width\":%d,\"height\":%d,\"unmatched\":[",
                        metric == perceptual::Metric::Oklab ? "oklab" : "yiq", countAntialiased ? "true" : "false",
                        width, height);
            // The upper bound is included, so the list has kThresholdSteps + 1 entries; every
            // entry but the first brings its own leading comma.
            for (int32_t k = 0; k <= perceptual::kThresholdSteps; ++k)
                std::printf(k == 0 ? "%lld" : ",%lld", static_cast<long long>(counts.unmatchedAt(k)));
            std::printf("]}\n");
        }
    return 0;
}
