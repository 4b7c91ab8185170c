#pragma once
// The zoom the panes share: 2^log2 device pixels per image pixel, from 1/64
// to 32, or a factor between two of those powers that makes a picture fill
// its pane (全体表示). Above 1 every image pixel is repeated; below 1 a device
// pixel shows one of the image pixels it covers (nearest neighbour, never an
// average). Coordinates here are device pixels of the zoomed picture, 0 at
// its top-left corner.

#include <cstdint>

inline constexpr int kMinZoomLog2 = -6;
inline constexpr int kMaxZoomLog2 = 5;
// From 8 device pixels per image pixel up, a line separates the pixels.
inline constexpr int kGridZoomLog2 = 3;

struct PaneZoom {
    // The power of two, or for a factor between powers the one below it.
    int log2 = 0;
    // A factor between powers: `devicePixels` device pixels for every
    // `imagePixels` image pixels, 2^log2 < devicePixels / imagePixels <
    // 2^(log2 + 1), both at most 2^31. Both 0 for a power of two.
    int64_t devicePixels = 0;
    int64_t imagePixels = 0;

    // `devicePixels` for every `imagePixels` (both from 1 to 2^31): a power of
    // two when the ratio is one, else a factor between powers.
    static PaneZoom Ratio(int64_t devicePixels, int64_t imagePixels);

    bool isPowerOfTwo() const { return imagePixels == 0; }

    // The device pixels that `imageLength` image pixels take: one for every
    // device pixel that shows one of them.
    int64_t deviceLength(int64_t imageLength) const
    {
        if (imageLength <= 0)
            return 0;
        if (!isPowerOfTwo())
            return scaledUp(imageLength, devicePixels, imagePixels);
        return log2 >= 0 ? imageLength << log2 : ((imageLength - 1) >> -log2) + 1;
    }

    // The image pixel shown at a device coordinate (>= 0). Below 1 the device
    // pixel covers the image pixels from there up to imageAt(device + 1).
    int64_t imageAt(int64_t device) const
    {
        if (!isPowerOfTwo())
            return scaled(device, imagePixels, devicePixels);
        return log2 >= 0 ? device >> log2 : device << -log2;
    }

    // The first device pixel that shows image coordinate `image` or lies
    // within the image pixels it stands for (>= 0).
    int64_t deviceAt(int64_t image) const
    {
        if (!isPowerOfTwo())
            return log2 >= 0 ? scaledUp(image, devicePixels, imagePixels)
                             : scaledUp(image + 1, devicePixels, imagePixels) - 1;
        return log2 >= 0 ? image << log2 : image >> -log2;
    }

    // For powers of two: image pixels per device pixel below 1 (the sampling
    // step), device pixels per image pixel from 1 up; 1 otherwise.
    int step() const { return log2 >= 0 ? 1 : 1 << -log2; }
    int repeat() const { return log2 >= 0 ? 1 << log2 : 1; }

    // Above 1: true on the first device row or column of an image pixel.
    bool startsImagePixel(int64_t device) const
    {
        return device <= 0 || imageAt(device - 1) != imageAt(device);
    }
    bool showsGrid() const { return log2 >= kGridZoomLog2; }
    // Device pixels per image pixel as a number (1/64 .. 32).
    double factor() const
    {
        if (!isPowerOfTwo())
            return double(devicePixels) / double(imagePixels);
        return log2 >= 0 ? double(int64_t{1} << log2) : 1.0 / double(int64_t{1} << -log2);
    }

    bool operator==(const PaneZoom&) const = default;

private:
    // value * multiplier / divisor rounded down (value >= 0), without
    // overflowing on the way.
    static int64_t scaled(int64_t value, int64_t multiplier, int64_t divisor)
    {
        return static_cast<int64_t>(static_cast<__int128>(value) * multiplier / divisor);
    }
    // value * multiplier / divisor rounded up.
    static int64_t scaledUp(int64_t value, int64_t multiplier, int64_t divisor)
    {
        return static_cast<int64_t>((static_cast<__int128>(value) * multiplier + divisor - 1) / divisor);
    }
};

// imageAt(first + i) for i in [0, count] into positions[0 .. count], with no
// division after the first: what a span of device columns shows.
void ImagePositions(PaneZoom zoom, int64_t first, int count, int32_t* positions);

// The zoom at which a picture of `width` x `height` image pixels fills `room`
// device pixels as far as it can while fitting whole, between 1/64 and
// 2^largestLog2 (itself at most 32); 1/64 for a picture that fits nowhere.
PaneZoom FittingZoom(int64_t width, int64_t height, int64_t roomWidth, int64_t roomHeight,
                     int largestLog2 = kMaxZoomLog2);

// Where a step to a region of `width` x `height` image pixels takes the zoom:
// unchanged while the region is at least kRegionSmallDevice device pixels in
// either direction; else in by powers of two until it takes about half the
// room's width or height (a quarter of the pane), up to kRegionZoomLog2.
inline constexpr int64_t kRegionSmallDevice = 16;
inline constexpr int kRegionZoomLog2 = 4;
PaneZoom ZoomForRegion(int64_t width, int64_t height, int64_t roomWidth, int64_t roomHeight, PaneZoom current);
