#pragma once
// Tiny PNG files for tests, written by hand with zlib (not by the decoder
// under test): every colour type and bit depth, Adam7 interlacing, all five
// row filters, transparency, the image data split over several chunks, and
// the faults a decoder must refuse.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One pixel as the tests give it: red, green, blue, alpha.
struct Rgba {
    uint8_t r, g, b, a = 255;
    bool operator==(const Rgba&) const = default;
};

enum class PngColour : uint8_t { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, RgbAlpha = 6 };

struct PngBuild {
    PngColour colour = PngColour::Rgb;
    int bitDepth = 8;              // 1, 2, 4, 8 or 16 where the colour type allows it
    bool interlaced = false;       // Adam7
    int filter = -1;               // every row's filter, 0 to 4; -1 cycles through all five
    // tRNS as the file holds it; for a palette picture the default is the
    // palette's alphas wherever one is below 255.
    std::optional<std::vector<uint8_t>> transparency;
    std::size_t idatBytes = 0;     // split the image data into IDAT chunks of this size (0: one chunk)
    enum class Text { None, BeforeImageData, BetweenImageData };
    Text text = Text::None;        // where a tEXt chunk goes
    std::optional<uint32_t> widthField; // header values that differ from the pixels given
    std::optional<uint32_t> heightField;
    std::optional<std::string> badCrcChunk; // the first chunk of this type gets a wrong CRC
    bool badCrcOnLast = false;              // the last one instead
    bool badAdler = false;                  // the image data's Adler-32 is wrong
    int level = 6;                          // zlib's compression level
    std::optional<std::size_t> cutAt;       // truncate the file to this many bytes

    PngBuild& withColour(PngColour v) { colour = v; return *this; }
    PngBuild& withBitDepth(int v) { bitDepth = v; return *this; }
    PngBuild& withInterlace(bool v = true) { interlaced = v; return *this; }
    PngBuild& withFilter(int v) { filter = v; return *this; }
    PngBuild& withTransparency(std::vector<uint8_t> v) { transparency = std::move(v); return *this; }
    PngBuild& withIdatBytes(std::size_t v) { idatBytes = v; return *this; }
    PngBuild& withText(Text v) { text = v; return *this; }
    PngBuild& withWidthField(uint32_t v) { widthField = v; return *this; }
    PngBuild& withHeightField(uint32_t v) { heightField = v; return *this; }
    PngBuild& withBadCrc(std::string chunk, bool onLast = false)
    {
        badCrcChunk = std::move(chunk);
        badCrcOnLast = onLast;
        return *this;
    }
    PngBuild& withBadAdler(bool v = true) { badAdler = v; return *this; }
    PngBuild& withLevel(int v) { level = v; return *this; }
    PngBuild& withCutAt(std::size_t v) { cutAt = v; return *this; }
};

// The bytes of a PNG of `width` x `height` pixels; `pixels` lists the rows
// top to bottom (width * height entries). Grey pictures take each pixel's
// red as the grey; samples of fewer than 8 bits take the top bits of each
// value, and 16-bit samples the value times 257. A palette holds the
// distinct pixels in order of first appearance.
std::vector<uint8_t> PngBytes(int width, int height, const std::vector<Rgba>& pixels, const PngBuild& build = {});

// What the decoder must deliver for the same pixels and build: the engine's
// byte order, blue, green, red, and alpha when `channels` is 4.
std::vector<uint8_t> PngExpectedBytes(const std::vector<Rgba>& pixels, const PngBuild& build, int channels);

// A picture whose pixel (x, y) is {x, y, x + y, 255 - x} (mod 256) in red,
// green, blue, alpha; `opaque` sets every alpha to 255.
std::vector<Rgba> RgbaGradient(int width, int height, bool opaque = false);

// The pixels of a BMP picture as opaque RGBA, and back (alpha dropped).
struct Bgr;
std::vector<Rgba> ToRgba(const std::vector<Bgr>& pixels);
