#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "render/PaneRenderers.h"
#include "render/PaneWindow.h"

namespace {

constexpr uint32_t kBackground = 0xFFC0C0C0u;
constexpr uint32_t kGrid = 0xFF606060u;
// Never a colour a renderer writes, so a pixel still holding it was skipped.
constexpr uint32_t kUntouched = 0x12345678u;

// Random buffers for the three images: the first and second `width` x
// `height` with `bpp` bytes a pixel and rows `pad` bytes longer than their
// pixels, the map `mapWidth` x `mapHeight` with bytes of 0, 1 and 2.
class Buffers {
public:
    Buffers(int width, int height, int mapWidth, int mapHeight, int bpp = 3, int pad = 0)
    {
        std::mt19937 random(7);
        ImageDesc* images[] = {&m_images.map, &m_images.first, &m_images.second};
        for (int i = 0; i < 3; ++i) {
            const bool map = i == 0;
            const int w = map ? mapWidth : width;
            const int h = map ? mapHeight : height;
            const int rowBytes = w * bpp + pad;
            m_bytes[i].resize(static_cast<std::size_t>(rowBytes) * h);
            for (uint8_t& byte : m_bytes[i])
                byte = static_cast<uint8_t>(map ? random() % 3 : random());
            *images[i] = ImageDesc{m_bytes[i].data(), w, h, bpp, rowBytes};
        }
    }
    PaneImages& images() { return m_images; }

private:
    std::vector<uint8_t> m_bytes[3];
    PaneImages m_images{};
};

// The whole picture at 1:1, by the whole-picture renderers.
RasterTarget FullPicture(const PaneImages& s, PanePicture picture)
{
    const ImageDesc& extent = PictureImage(s, picture);
    RasterTarget full(extent.width, extent.height);
    switch (picture) {
    case PanePicture::FirstImage: RenderImage(s.first, full); break;
    case PanePicture::SecondImage: RenderImage(s.second, full); break;
    case PanePicture::ComparisonMap: RenderComparisonMap(s.map, full); break;
    case PanePicture::MaskedImage: RenderMaskedImage(s.map, s.first, full); break;
    }
    return full;
}

// A zoom as device pixels `num` for every `den` image pixels.
struct Factor {
    int64_t num, den;
};

Factor factorOf(int zoomLog2, int64_t num, int64_t den)
{
    if (num > 0)
        return {num, den};
    return zoomLog2 >= 0 ? Factor{int64_t{1} << zoomLog2, 1} : Factor{1, int64_t{1} << -zoomLog2};
}

// What device pixel (dx, dy) of the zoomed picture shows, written out: the
// image pixel at (dx, dy) / zoom rounded down, the grid on the first device
// row and column of every image pixel from 8x up, the background outside.
uint32_t Expected(const RasterTarget& full, Factor f, int64_t dx, int64_t dy)
{
    const auto length = [f](int64_t n) { return (n * f.num + f.den - 1) / f.den; };
    const auto image = [f](int64_t d) { return d * f.den / f.num; };
    if (dx < 0 || dy < 0 || dx >= length(full.width()) || dy >= length(full.height()))
        return kBackground;
    const auto startsPixel = [&](int64_t d) { return d == 0 || image(d - 1) != image(d); };
    if (f.num >= 8 * f.den && (startsPixel(dx) || startsPixel(dy)))
        return kGrid;
    return full.at(static_cast<int>(image(dx)), static_cast<int>(image(dy)));
}

const char* NameOf(PanePicture picture)
{
    switch (picture) {
    case PanePicture::FirstImage: return "first image";
    case PanePicture::SecondImage: return "second image";
    case PanePicture::ComparisonMap: return "map";
    case PanePicture::MaskedImage: return "masked";
    }
    return "?";
}

struct WindowCase {
    int zoomLog2;
    int64_t left, top;
    int width, height;
    // A factor between powers of two: num device pixels for den image pixels.
    int64_t num = 0, den = 0;
};

void ExpectWindows(Buffers& buffers, std::initializer_list<WindowCase> cases)
{
    for (PanePicture picture : {PanePicture::FirstImage, PanePicture::SecondImage, PanePicture::ComparisonMap,
                                PanePicture::MaskedImage}) {
        const RasterTarget full = FullPicture(buffers.images(), picture);
        for (const WindowCase& c : cases) {
            const Factor factor = factorOf(c.zoomLog2, c.num, c.den);
            SCOPED_TRACE(::testing::Message() << NameOf(picture) << " zoom " << factor.num << "/" << factor.den
                                              << " at (" << c.left << ", " << c.top << ") " << c.width << "x"
                                              << c.height);
            const PaneZoom zoom = c.num > 0 ? PaneZoom::Ratio(c.num, c.den) : PaneZoom{c.zoomLog2};
            PaneWindow window{picture, zoom, c.left, c.top, kBackground, kGrid};
            RasterTarget target(c.width, c.height, kUntouched);
            RenderPaneWindow(buffers.images(), window, target);
            int wrong = 0;
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) {
                    const uint32_t expected = Expected(full, factor, c.left + x, c.top + y);
                    if (target.at(x, y) != expected && ++wrong <= 3)
                        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << target.at(x, y)
                                      << " instead of " << expected;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

} // namespace

TEST(PaneZoom, LengthsAndPositionsAtEveryStep)
{
    struct Case {
        int log2;
        int64_t imageLength, deviceLength;
        int64_t device, imageAtDevice;
        int64_t image, deviceAtImage;
    };
    const Case cases[] = {
        {0, 8000, 8000, 17, 17, 17, 17},
        {1, 8000, 16000, 17, 8, 17, 34},
        {5, 3, 96, 95, 2, 2, 64},
        {-1, 7, 4, 3, 6, 7, 3},       // 7 pixels sampled every 2nd: 0, 2, 4, 6
        {-4, 8000, 500, 499, 7984, 7999, 499},
        {-6, 1, 1, 0, 0, 63, 0},
        {-6, 65, 2, 1, 64, 64, 1},
        {5, 715000000, int64_t{715000000} * 32, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "2^" << c.log2);
        const PaneZoom zoom{c.log2};
        EXPECT_EQ(zoom.deviceLength(c.imageLength), c.deviceLength);
        EXPECT_EQ(zoom.imageAt(c.device), c.imageAtDevice);
        EXPECT_EQ(zoom.deviceAt(c.image), c.deviceAtImage);
    }
    EXPECT_EQ(PaneZoom{3}.deviceLength(0), 0);
    EXPECT_EQ(PaneZoom{-3}.deviceLength(-5), 0);
}

TEST(PaneWindow, EveryZoomShowsTheNearestImagePixelWithTheBackgroundAround)
{
    // 300 pixels cross the row routines' blocks both whole and sampled; the
    // map is smaller than the images, so the panes' extents differ.
    Buffers buffers(300, 41, 290, 37);
    ExpectWindows(buffers, {
                               {0, 0, 0, 320, 45},       // the whole picture and the background beyond
                               {0, 13, 5, 100, 20},      // scrolled into the middle
                               {0, -7, -3, 40, 12},      // the background above and left
                               {1, 31, 9, 400, 30},      // every pixel doubled, starting inside one
                               {2, 3, 2, 1300, 20},      // more than a block of image pixels in a row
                               {3, 5, 4, 200, 60},       // the grid from 8x on, on rows and columns
                               {5, 64 * 9 + 17, 33, 300, 80},
                               {-1, 0, 0, 160, 25},      // every second pixel
                               {-2, 11, 1, 80, 12},
                               {-6, 0, 0, 8, 3},         // at 1/64 a few device pixels are left
                           });
}

TEST(PaneWindow, FactorsBetweenPowersOfTwoShowTheNearestPixelToo)
{
    Buffers buffers(300, 41, 290, 37);
    ExpectWindows(buffers, {
                               {0, 0, 0, 200, 30, 386, 1000},   // a wide picture fitted, below 1
                               {0, 5, 2, 150, 20, 250, 700},
                               {0, 0, 0, 40, 10, 60, 2000},     // between 1/64 and 1/32
                               {0, 17, 3, 500, 40, 3, 2},       // above 1: pixels one or two wide
                               {0, 300, 40, 700, 90, 193, 10},  // the grid from 8x on, every pixel 19 or 20 wide
                               {0, -9, -4, 60, 30, 600, 8000},  // the background above and left
                           });
    Buffers oneByte(23, 9, 20, 9, 1, 3);
    ExpectWindows(oneByte, {{0, 0, 0, 30, 9, 5, 7}, {0, 3, 1, 120, 40, 97, 10}});
}

TEST(PaneWindow, OtherPixelSizesAndRowStridesFollowTheSameRules)
{
    Buffers oneByte(23, 9, 20, 9, 1, 3);
    ExpectWindows(oneByte, {{0, 2, 1, 30, 9}, {2, 5, 3, 70, 20}, {-1, 0, 0, 15, 6}});
    Buffers padded(23, 9, 21, 8, 3, 5);
    ExpectWindows(padded, {{0, 0, 0, 30, 12}, {3, 9, 9, 90, 50}, {-2, 0, 0, 8, 4}});
}

TEST(PaneWindow, PictureWithoutItsBuffersIsAllBackground)
{
    for (bool mapMissing : {false, true}) {
        Buffers buffers(8, 6, 8, 6);
        (mapMissing ? buffers.images().map : buffers.images().first).pixels = nullptr;
        for (PanePicture picture : {PanePicture::FirstImage, PanePicture::ComparisonMap, PanePicture::MaskedImage}) {
            const bool uses = mapMissing ? picture != PanePicture::FirstImage : picture != PanePicture::ComparisonMap;
            if (!uses)
                continue;
            SCOPED_TRACE(NameOf(picture));
            RasterTarget target(20, 10, kUntouched);
            RenderPaneWindow(buffers.images(), PaneWindow{picture, PaneZoom{1}, 0, 0, kBackground, kGrid}, target);
            EXPECT_EQ(target.pixels(), std::vector<uint32_t>(200, kBackground));
        }
    }
}
