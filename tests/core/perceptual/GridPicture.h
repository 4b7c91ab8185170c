#pragma once
// Small pictures for the perceptual tests, drawn as rows of letters, one
// letter a pixel, each letter a colour of the palette below.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ImageDesc.h"

struct GridPicture {
    // `rows` top to bottom, all of one length. Pixels of 4 bytes (blue,
    // green, red, alpha) when `withAlpha`, else of 3; a letter with an alpha
    // below 255 needs 4.
    GridPicture(const std::vector<std::string>& rows, bool withAlpha);

    ImageDesc desc() { return ImageDesc{bytes.data(), width, height, bytesPerPixel, width * bytesPerPixel}; }
    uint8_t* pixel(int32_t x, int32_t y) { return bytes.data() + (int64_t{y} * width + x) * bytesPerPixel; }

    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 3;
    std::vector<uint8_t> bytes;
};

// Whether every letter of `rows` is opaque.
bool GridIsOpaque(const std::vector<std::string>& rows);
