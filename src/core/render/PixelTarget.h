#pragma once
// What a pane renderer paints into: a raster handed out one row at a time, so
// that a renderer writes whole rows and never calls through a pointer per
// pixel. Pixels are 32 bits, 0xFFRRGGBB: the layout of a QImage in
// Format_RGB32, so the window's panes render straight into their images.

#include <cstdint>
#include <vector>

class PixelTarget {
public:
    virtual ~PixelTarget() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The first of width() pixels of row y (0 = top), 0 <= y < height().
    virtual uint32_t* Row(int y) = 0;
};

// The target pixel for the channel bytes of a buffer pixel (blue, green, red).
constexpr uint32_t PixelFromChannels(uint8_t blue, uint8_t green, uint8_t red)
{
    return 0xFF000000u | (uint32_t{red} << 16) | (uint32_t{green} << 8) | uint32_t{blue};
}

// A target pixel as a Windows-style colour value: red in bits 0-7, green in
// bits 8-15, blue in bits 16-23.
constexpr uint32_t ColorRefFromPixel(uint32_t pixel)
{
    return ((pixel >> 16) & 0xFFu) | (pixel & 0xFF00u) | ((pixel & 0xFFu) << 16);
}

// An in-memory raster, row-major, for tests and for the command line.
class RasterTarget final : public PixelTarget {
public:
    RasterTarget(int width, int height, uint32_t fill = 0)
        : m_width(width), m_height(height),
          m_pixels(static_cast<std::size_t>(width > 0 ? width : 0) * static_cast<std::size_t>(height > 0 ? height : 0), fill)
    {
    }
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    uint32_t* Row(int y) override { return m_pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width); }
    uint32_t at(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)]; }
    const std::vector<uint32_t>& pixels() const { return m_pixels; }

private:
    int m_width;
    int m_height;
    std::vector<uint32_t> m_pixels;
};
