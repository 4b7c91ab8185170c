#pragma once
// The zoom the panes share: 2^log2 device pixels per image pixel, from 1/64
// to 32. Above 1 every image pixel is repeated; below 1 a device pixel shows
// every n-th image pixel (nearest neighbour, never an average). Coordinates
// here are device pixels of the zoomed picture, 0 at its top-left corner.

#include <cstdint>

inline constexpr int kMinZoomLog2 = -6;
inline constexpr int kMaxZoomLog2 = 5;
// From 8 device pixels per image pixel up, a line separates the pixels.
inline constexpr int kGridZoomLog2 = 3;

struct PaneZoom {
    int log2 = 0;

    // The device pixels that `imageLength` image pixels take: one for every n
    // image pixels begun below 1.
    int64_t deviceLength(int64_t imageLength) const
    {
        if (imageLength <= 0)
            return 0;
        return log2 >= 0 ? imageLength << log2 : ((imageLength - 1) >> -log2) + 1;
    }

    // The image pixel shown at a device coordinate (>= 0).
    int64_t imageAt(int64_t device) const { return log2 >= 0 ? device >> log2 : device << -log2; }

    // The first device pixel that shows image coordinate `image` or lies
    // within the image pixels it stands for (>= 0).
    int64_t deviceAt(int64_t image) const { return log2 >= 0 ? image << log2 : image >> -log2; }

    // Image pixels per device pixel below 1 (the sampling step); 1 otherwise.
    int step() const { return log2 >= 0 ? 1 : 1 << -log2; }
    // Device pixels per image pixel from 1 up; 1 otherwise.
    int repeat() const { return log2 >= 0 ? 1 << log2 : 1; }

    bool showsGrid() const { return log2 >= kGridZoomLog2; }
    // Device pixels per image pixel as a number (1/64 .. 32).
    double factor() const { return log2 >= 0 ? double(int64_t{1} << log2) : 1.0 / double(int64_t{1} << -log2); }
};
