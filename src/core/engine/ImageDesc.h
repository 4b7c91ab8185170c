#pragma once
// One image as the library sees it: a slot of the store, a snapshot's copy of
// one, or a picture of the caller's own.

#include <cstdint>

struct ImageDesc {
    uint8_t* pixels;       // start of the buffer; read for the images, written for the map
    int32_t width;         // pixels per row
    int32_t height;        // number of rows
    int32_t bytesPerPixel; // bytes (channels) per pixel
    int32_t rowBytes;      // distance from the start of one row to the next

    // Every size positive: there is at least one pixel of at least one byte.
    bool hasPositiveSizes() const { return width > 0 && height > 0 && bytesPerPixel > 0 && rowBytes > 0; }
    // A buffer, and pixels in it to read.
    bool hasPixels() const { return pixels != nullptr && hasPositiveSizes(); }
    // The start of row y (0 = top).
    uint8_t* row(int64_t y) const { return pixels + y * rowBytes; }
};
