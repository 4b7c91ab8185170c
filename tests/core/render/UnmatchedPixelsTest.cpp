// Below 1:1 with the map's pyramid: a device pixel of the map picture is
// black, and of the masked picture grey, exactly when some image pixel it
// covers is unmatched, at powers of two and between them (there also from
// the flags worked out once for the zoom); a single unmatched pixel of a
// large map shows at every zoom.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "analysis/MapPyramid.h"
#include "render/ChannelRules.h"
#include "render/PaneWindow.h"
#include "render/UnmatchedSpan.h"

namespace {

constexpr uint32_t kBackground = 0xFFC0C0C0u;
constexpr uint32_t kGrid = 0xFF606060u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kGrey = 0xFF808080u;

// A first image of random pixels and a map of its size, 3 bytes a pixel,
// matched (1) but where `unmatched` says.
class Pair {
public:
    Pair(int width, int height, const std::vector<std::pair<int, int>>& unmatched)
        : m_width(width), m_height(height), m_first(std::size_t(width) * height * 3),
          m_map(std::size_t(width) * height * 3, 1)
    {
        std::mt19937 rng(9);
        // Odd bytes: never the masked picture's grey.
        for (uint8_t& byte : m_first)
            byte = static_cast<uint8_t>(rng() | 1u);
        for (const auto& [x, y] : unmatched)
            for (int k = 0; k < 3; ++k)
                m_map[(std::size_t(y) * width + x) * 3 + k] = 0;
        m_images.first = ImageDesc{m_first.data(), width, height, 3, width * 3};
        m_images.second = m_images.first;
        m_images.map = ImageDesc{m_map.data(), width, height, 3, width * 3};
        m_pyramid = std::make_unique<MapPyramid>(m_images.map);
        m_images.unmatched = m_pyramid.get();
    }

    const PaneImages& images() const { return m_images; }
    bool unmatched(int64_t x, int64_t y) const { return m_map[(std::size_t(y) * m_width + x) * 3] == 0; }
    uint32_t firstPixel(int64_t x, int64_t y) const
    {
        const uint8_t* p = &m_first[(std::size_t(y) * m_width + x) * 3];
        return PixelFromChannels(p[0], p[1], p[2]);
    }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    int m_width, m_height;
    std::vector<uint8_t> m_first;
    std::vector<uint8_t> m_map;
    std::unique_ptr<MapPyramid> m_pyramid;
    PaneImages m_images{};
};

// Whether some image pixel that device pixel (dx, dy) covers is unmatched.
bool coversUnmatched(const Pair& pair, PaneZoom zoom, int64_t dx, int64_t dy)
{
    const auto end = [&zoom](int64_t d, int64_t limit) { return std::min(limit, std::max(zoom.imageAt(d + 1), zoom.imageAt(d) + 1)); };
    for (int64_t y = zoom.imageAt(dy); y < end(dy, pair.height()); ++y)
        for (int64_t x = zoom.imageAt(dx); x < end(dx, pair.width()); ++x)
            if (pair.unmatched(x, y))
                return true;
    return false;
}

// Renders the whole picture, and a margin of background around it.
RasterTarget renderWhole(const PaneImages& images, PanePicture picture, PaneZoom zoom)
{
    const ImageDesc& map = images.map;
    RasterTarget target(static_cast<int>(zoom.deviceLength(map.width)) + 3,
                        static_cast<int>(zoom.deviceLength(map.height)) + 2);
    RenderPaneWindow(images, PaneWindow{picture, zoom, -1, -1, kBackground, kGrid}, target);
    return target;
}

std::vector<PaneZoom> zoomsBelowOne()
{
    std::vector<PaneZoom> zooms;
    for (int log2 = -1; log2 >= kMinZoomLog2; --log2)
        zooms.push_back(PaneZoom{log2});
    for (const auto& [num, den] : {std::pair{386, 1000}, {60, 2000}, {7, 9}, {250, 7001}, {600, 8000}})
        zooms.push_back(PaneZoom::Ratio(num, den));
    return zooms;
}

} // namespace

TEST(UnmatchedPixels, MapAndMaskedShowEveryBlockWithAnUnmatchedPixel)
{
    // Scattered pixels and a short line, on a picture whose sides are not
    // multiples of any block.
    std::mt19937 rng(4);
    std::vector<std::pair<int, int>> spots;
    for (int i = 0; i < 40; ++i)
        spots.emplace_back(int(rng() % 301), int(rng() % 203));
    for (int x = 100; x < 110; ++x)
        spots.emplace_back(x, 150);
    const Pair pair(301, 203, spots);
    // Between powers the flags may also come worked out before for the zoom;
    // those of another zoom are not used.
    const ZoomedUnmatched other(*pair.images().unmatched, PaneZoom::Ratio(1, 3));
    enum class Flags { FromThePyramid, ForTheZoom, ForAnotherZoom };
    for (PaneZoom zoom : zoomsBelowOne())
    for (Flags flags : {Flags::FromThePyramid, Flags::ForTheZoom, Flags::ForAnotherZoom}) {
        SCOPED_TRACE(::testing::Message() << "zoom " << zoom.factor() << ", flags " << static_cast<int>(flags));
        PaneImages images = pair.images();
        std::optional<ZoomedUnmatched> zoomed;
        if (flags == Flags::ForTheZoom) {
            if (!ZoomedUnmatched::Suits(*images.unmatched, zoom))
                continue;
            zoomed.emplace(*images.unmatched, zoom);
            images.zoomedUnmatched = &*zoomed;
        } else if (flags == Flags::ForAnotherZoom) {
            images.zoomedUnmatched = &other;
        }
        const RasterTarget map = renderWhole(images, PanePicture::ComparisonMap, zoom);
        const RasterTarget masked = renderWhole(images, PanePicture::MaskedImage, zoom);
        int wrong = 0;
        for (int y = 0; y < map.height(); ++y)
            for (int x = 0; x < map.width(); ++x) {
                const int64_t dx = x - 1, dy = y - 1;
                uint32_t expectedMap = kBackground, expectedMasked = kBackground;
                if (dx >= 0 && dy >= 0 && dx < zoom.deviceLength(pair.width()) && dy < zoom.deviceLength(pair.height())) {
                    const bool unmatched = coversUnmatched(pair, zoom, dx, dy);
                    expectedMap = unmatched ? kBlack : kWhite;
                    expectedMasked = unmatched ? kGrey : pair.firstPixel(zoom.imageAt(dx), zoom.imageAt(dy));
                }
                if ((map.at(x, y) != expectedMap || masked.at(x, y) != expectedMasked) && ++wrong <= 3)
                    ADD_FAILURE() << "device pixel " << dx << "," << dy;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(UnmatchedPixels, OnePixelOfALargeMapShowsAtEveryZoomBelowOne)
{
    const Pair pair(2000, 1500, {{1377, 1041}});
    for (PaneZoom zoom : zoomsBelowOne()) {
        SCOPED_TRACE(::testing::Message() << "zoom " << zoom.factor());
        for (PanePicture picture : {PanePicture::ComparisonMap, PanePicture::MaskedImage}) {
            const RasterTarget shown = renderWhole(pair.images(), picture, zoom);
            const uint32_t mark = picture == PanePicture::ComparisonMap ? kBlack : kGrey;
            int marked = 0;
            for (uint32_t pixel : shown.pixels())
                marked += pixel == mark;
            EXPECT_EQ(marked, 1);
            EXPECT_EQ(shown.at(static_cast<int>(zoom.deviceAt(1377)) + 1, static_cast<int>(zoom.deviceAt(1041)) + 1),
                      mark);
        }
    }
}

TEST(UnmatchedPixels, FromOneToOneOnAndWithoutAPyramidOfThisMapTheMapIsSampled)
{
    Pair pair(130, 70, {{3, 3}, {64, 33}});
    PaneImages without = pair.images();
    without.unmatched = nullptr;
    // A pyramid of another map's size is not this map's.
    const uint8_t other[3 * 4] = {0};
    const MapPyramid stale(ImageDesc{const_cast<uint8_t*>(other), 2, 2, 3, 6});
    PaneImages withStale = pair.images();
    withStale.unmatched = &stale;
    for (PaneZoom zoom : {PaneZoom{0}, PaneZoom{2}, PaneZoom::Ratio(3, 2), PaneZoom{-2}, PaneZoom::Ratio(386, 1000)})
        for (PanePicture picture : {PanePicture::ComparisonMap, PanePicture::MaskedImage}) {
            SCOPED_TRACE(::testing::Message() << "zoom " << zoom.factor());
            const RasterTarget sampled = renderWhole(without, picture, zoom);
            EXPECT_EQ(renderWhole(withStale, picture, zoom).pixels(), sampled.pixels());
            if (zoom.factor() >= 1) {
                EXPECT_EQ(renderWhole(pair.images(), picture, zoom).pixels(), sampled.pixels());
            }
        }
    // Sampling every fourth pixel passes over (3, 3): the pyramid does not.
    EXPECT_EQ(renderWhole(without, PanePicture::ComparisonMap, PaneZoom{-2}).at(1, 1), kWhite);
    EXPECT_EQ(renderWhole(pair.images(), PanePicture::ComparisonMap, PaneZoom{-2}).at(1, 1), kBlack);
}
