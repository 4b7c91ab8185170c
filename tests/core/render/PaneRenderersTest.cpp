#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "BmpBuilder.h"
#include "render/PaneRenderers.h"
#include "render/PaneWindow.h"

namespace {

// Never a colour a renderer writes (those have 0xFF in the top byte), so any
// pixel still holding it was not painted.
constexpr uint32_t kUntouched = 0x12345678u;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kGrey = 0x808080;

// A COLORREF from its three channel values.
constexpr uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue)
{
    return red | (green << 8) | (blue << 16);
}

// The three images the panes are drawn from.
enum Image { kMap, kFirst, kSecond, kImages };

// The buffers behind the images, built by hand.
class Panes {
public:
    // Image `image` holds `bytes`, laid out with the given pixel size and row
    // stride (default: 3 bytes a pixel, no fill).
    void set(int image, int width, int height, std::vector<uint8_t> bytes, int bpp = 3, int rowBytes = -1)
    {
        m_bytes[image] = std::move(bytes);
        desc(image) = ImageDesc{m_bytes[image].data(), width, height, bpp, rowBytes >= 0 ? rowBytes : width * bpp};
    }
    // A map of width x height pixels whose every byte is `value`.
    void setUniformMap(int width, int height, uint8_t value)
    {
        set(kMap, width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 3, value));
    }
    const PaneImages& images() const { return m_images; }

private:
    ImageDesc& desc(int image) { return image == kMap ? m_images.map : image == kFirst ? m_images.first : m_images.second; }

    std::vector<uint8_t> m_bytes[kImages];
    PaneImages m_images{};
};

enum class Rule { First, Second, Map, Masked };

void Render(Rule rule, const PaneImages& images, PixelTarget& target)
{
    switch (rule) {
    case Rule::First: RenderImage(images.first, target); break;
    case Rule::Second: RenderImage(images.second, target); break;
    case Rule::Map: RenderComparisonMap(images.map, target); break;
    case Rule::Masked: RenderMaskedImage(images.map, images.first, target); break;
    }
}

const char* NameOf(Rule rule)
{
    switch (rule) {
    case Rule::First: return "slot 1";
    case Rule::Second: return "slot 2";
    case Rule::Map: return "map";
    case Rule::Masked: return "masked";
    }
    return "?";
}

// Renders into a target larger than the extent, so that a write outside the
// extent shows, and returns the painted extent's colours.
std::vector<uint32_t> RenderedColours(Rule rule, const PaneImages& images, int width, int height)
{
    RasterTarget target(width + 2, height + 2, kUntouched);
    Render(rule, images, target);
    std::vector<uint32_t> inside;
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
            if (x < width && y < height)
                inside.push_back(ColorRefFromPixel(target.at(x, y)));
            else
                EXPECT_EQ(target.at(x, y), kUntouched) << "painted outside the extent at " << x << "," << y;
        }
    return inside;
}

TEST(PaneRenderers, BufferBytesBecomeRedGreenBlueWithBlueHighest)
{
    // Stored blue 16, green 32, red 48: shown as red 48, green 32, blue 16.
    Panes panes;
    for (int slot : {kFirst, kSecond})
        panes.set(slot, 1, 1, {16, 32, 48});
    panes.set(kMap, 1, 1, {1, 1, 1});
    for (Rule rule : {Rule::First, Rule::Second, Rule::Masked}) {
        SCOPED_TRACE(NameOf(rule));
        EXPECT_EQ(RenderedColours(rule, panes.images(), 1, 1), std::vector<uint32_t>{0x102030});
    }
}

TEST(PaneRenderers, TopBufferRowIsPaintedAtTheTop)
{
    Panes panes;
    panes.set(kFirst, 2, 2, BufferBytes({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}));
    EXPECT_EQ(RenderedColours(Rule::First, panes.images(), 2, 2),
              (std::vector<uint32_t>{Rgb(3, 2, 1), Rgb(6, 5, 4), Rgb(9, 8, 7), Rgb(12, 11, 10)}));
}

TEST(PaneRenderers, AllMatchedMapIsWhiteAndShowsTheFirstImageItself)
{
    // First image larger than the map: pane 4 is its top-left map-sized region.
    Panes panes;
    const std::vector<Bgr> first = GradientPixels(5, 4);
    panes.set(kFirst, 5, 4, BufferBytes(first));
    panes.setUniformMap(3, 2, 1);

    EXPECT_EQ(RenderedColours(Rule::Map, panes.images(), 3, 2), std::vector<uint32_t>(6, kWhite));
    std::vector<uint32_t> region;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const Bgr& p = first[static_cast<std::size_t>(y) * 5 + x];
            region.push_back(Rgb(p.r, p.g, p.b));
        }
    EXPECT_EQ(RenderedColours(Rule::Masked, panes.images(), 3, 2), region);
}

TEST(PaneRenderers, NoneMatchedMapIsBlackAndMaskedIsUniformGrey)
{
    Panes panes;
    panes.set(kFirst, 3, 2, BufferBytes(GradientPixels(3, 2)));
    panes.setUniformMap(3, 2, 0);
    EXPECT_EQ(RenderedColours(Rule::Map, panes.images(), 3, 2), std::vector<uint32_t>(6, kBlack));
    EXPECT_EQ(RenderedColours(Rule::Masked, panes.images(), 3, 2), std::vector<uint32_t>(6, kGrey));
}

// Each map byte is tested by itself, and only the value 1 means matched.
struct MapPixelCase {
    uint8_t map[3]; // blue, green, red
    uint32_t mapColour;
    uint32_t maskedColour; // over a first-image pixel of blue 16, green 32, red 48
};

TEST(PaneRenderers, EachMapByteDecidesItsOwnChannel)
{
    const MapPixelCase cases[] = {
        {{1, 1, 1}, kWhite, Rgb(48, 32, 16)},
        {{0, 0, 0}, kBlack, kGrey},
        {{2, 2, 2}, kBlack, kGrey},
        {{255, 255, 255}, kBlack, kGrey},
        {{1, 0, 0}, Rgb(0, 0, 255), Rgb(128, 128, 16)},
        {{0, 1, 0}, Rgb(0, 255, 0), Rgb(128, 32, 128)},
        {{0, 0, 1}, Rgb(255, 0, 0), Rgb(48, 128, 128)},
        {{1, 2, 1}, Rgb(255, 0, 255), Rgb(48, 128, 16)},
    };
    for (const MapPixelCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "map bytes " << int{c.map[0]} << "," << int{c.map[1]} << ","
                                          << int{c.map[2]});
        Panes panes;
        panes.set(kFirst, 1, 1, {16, 32, 48});
        panes.set(kMap, 1, 1, {c.map[0], c.map[1], c.map[2]});
        EXPECT_EQ(RenderedColours(Rule::Map, panes.images(), 1, 1), std::vector<uint32_t>{c.mapColour});
        EXPECT_EQ(RenderedColours(Rule::Masked, panes.images(), 1, 1), std::vector<uint32_t>{c.maskedColour});
    }
}

TEST(PaneRenderers, MaskedImageHasTheMapsExtentAndTheFirstImagesRows)
{
    // First 200 x 100 and second 150 x 120 give a 150 x 100 map. Every pixel
    // of the first image differs, so a row or column taken from the wrong
    // place shows.
    const int firstWidth = 200, height = 100, mapWidth = 150;
    std::vector<Bgr> first;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < firstWidth; ++x)
            first.push_back({static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x >= mapWidth)});
    Panes panes;
    panes.set(kFirst, firstWidth, height, BufferBytes(first));
    panes.set(kSecond, mapWidth, 120, BufferBytes(GradientPixels(mapWidth, 120)));
    panes.setUniformMap(mapWidth, height, 1);

    const std::vector<uint32_t> masked = RenderedColours(Rule::Masked, panes.images(), mapWidth, height);
    ASSERT_EQ(masked.size(), static_cast<std::size_t>(mapWidth) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < mapWidth; ++x)
            ASSERT_EQ(masked[static_cast<std::size_t>(y) * mapWidth + x], Rgb(0, y, x)) << x << "," << y;
    EXPECT_EQ(RenderedColours(Rule::Map, panes.images(), mapWidth, height).size(),
              static_cast<std::size_t>(mapWidth) * height);
}

TEST(PaneRenderers, OneByOneImageDeliversOneColourAtTheOrigin)
{
    Panes panes;
    panes.set(kFirst, 1, 1, {1, 2, 3});
    panes.set(kSecond, 1, 1, {4, 5, 6});
    panes.setUniformMap(1, 1, 1);
    for (Rule rule : {Rule::First, Rule::Second, Rule::Map, Rule::Masked}) {
        SCOPED_TRACE(NameOf(rule));
        EXPECT_EQ(RenderedColours(rule, panes.images(), 1, 1).size(), 1u);
    }
}

TEST(PaneRenderers, EmptyOrNegativeExtentDeliversNothing)
{
    const struct {
        int width, height;
    } extents[] = {{0, 0}, {0, 3}, {3, 0}, {-1, 3}, {3, -1}, {-2, -2}};
    for (const auto& e : extents) {
        for (Rule rule : {Rule::First, Rule::Second, Rule::Map, Rule::Masked}) {
            SCOPED_TRACE(::testing::Message() << NameOf(rule) << " " << e.width << "x" << e.height);
            Panes panes;
            // Buffers large enough for a 3 x 3 picture, described with the extent.
            for (int slot = 0; slot < kImages; ++slot)
                panes.set(slot, e.width, e.height, std::vector<uint8_t>(27, 1), 3, 9);
            RasterTarget target(3, 3, kUntouched);
            Render(rule, panes.images(), target);
            EXPECT_EQ(target.pixels(), std::vector<uint32_t>(9, kUntouched));
        }
    }
}

TEST(PaneRenderers, OneBytePixelsRepeatTheirByteInEveryChannel)
{
    Panes panes;
    panes.set(kFirst, 3, 1, {7, 8, 9}, 1);
    panes.set(kMap, 3, 1, {1, 0, 2}, 1);
    EXPECT_EQ(RenderedColours(Rule::First, panes.images(), 3, 1),
              (std::vector<uint32_t>{Rgb(7, 7, 7), Rgb(8, 8, 8), Rgb(9, 9, 9)}));
    EXPECT_EQ(RenderedColours(Rule::Map, panes.images(), 3, 1), (std::vector<uint32_t>{kWhite, kBlack, kBlack}));
    EXPECT_EQ(RenderedColours(Rule::Masked, panes.images(), 3, 1), (std::vector<uint32_t>{Rgb(7, 7, 7), kGrey, kGrey}));
}

// --- every path against the rules written out pixel by pixel ---

// byte(image, x, y, k) as the rules define it.
uint8_t ByteAt(const ImageDesc& image, int x, int y, int k)
{
    return image.pixels[static_cast<std::ptrdiff_t>(y) * image.rowBytes +
                        static_cast<std::ptrdiff_t>(x) * image.bytesPerPixel + k];
}

uint32_t ReferenceColour(Rule rule, const PaneImages& s, int x, int y)
{
    uint32_t ch[3] = {};
    for (int k = 0; k < 3; ++k) {
        switch (rule) {
        case Rule::First: ch[k] = ByteAt(s.first, x, y, k); break;
        case Rule::Second: ch[k] = ByteAt(s.second, x, y, k); break;
        case Rule::Map: ch[k] = ByteAt(s.map, x, y, k) == 1 ? 255 : 0; break;
        case Rule::Masked: ch[k] = ByteAt(s.map, x, y, k) == 1 ? ByteAt(s.first, x, y, k) : 128; break;
        }
    }
    return ch[0] * 65536 + ch[1] * 256 + ch[2];
}

struct RandomCase {
    int bytesPerPixel; // 3: the fast path; 4: the generic one
    int width;
    friend void PrintTo(const RandomCase& c, std::ostream* os)
    {
        *os << c.bytesPerPixel << " bytes a pixel, width " << c.width;
    }
};

class PaneRenderersRandom : public ::testing::TestWithParam<RandomCase> {};

TEST_P(PaneRenderersRandom, MatchesTheRulesPixelByPixel)
{
    const auto [bpp, width] = GetParam();
    const int height = 5;
    std::mt19937 rng(static_cast<unsigned>(width * 31 + bpp));
    // Map bytes from {0, 1, 2} so matched, unmatched and stray values all occur.
    auto randomBytes = [&](int rowBytes, int rows, int limit) {
        std::vector<uint8_t> bytes(static_cast<std::size_t>(rowBytes) * rows);
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(rng() % limit);
        return bytes;
    };
    Panes panes;
    // Each slot with its own stride, wider than its rows need.
    const int firstWidth = width + 3, secondWidth = width + 1;
    panes.set(kFirst, firstWidth, height + 1, randomBytes(firstWidth * bpp + 5, height + 1, 256), bpp,
              firstWidth * bpp + 5);
    panes.set(kSecond, secondWidth, height, randomBytes(secondWidth * bpp + 2, height, 256), bpp,
              secondWidth * bpp + 2);
    panes.set(kMap, width, height, randomBytes(width * bpp + 1, height, 3), bpp, width * bpp + 1);

    for (Rule rule : {Rule::First, Rule::Second, Rule::Map, Rule::Masked}) {
        SCOPED_TRACE(NameOf(rule));
        const PaneImages& s = panes.images();
        const ImageDesc& extent = rule == Rule::First ? s.first : rule == Rule::Second ? s.second : s.map;
        std::vector<uint32_t> expected;
        for (int y = 0; y < extent.height; ++y)
            for (int x = 0; x < extent.width; ++x)
                expected.push_back(ReferenceColour(rule, s, x, y));
        EXPECT_EQ(RenderedColours(rule, s, extent.width, extent.height), expected);
    }
}

std::vector<RandomCase> RandomCases()
{
    std::vector<RandomCase> cases;
    for (int bpp : {3, 4})
        for (int width : {1, 3, 7, 15, 17, 31, 33, 63, 65, 101})
            cases.push_back({bpp, width});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(OddWidths, PaneRenderersRandom, ::testing::ValuesIn(RandomCases()),
                         [](const auto& info) {
                             return "Bpp" + std::to_string(info.param.bytesPerPixel) + "Width" +
                                    std::to_string(info.param.width);
                         });

} // namespace
