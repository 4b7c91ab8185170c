#pragma once
// One slot image as the comparison engine receives it.

#include <cstdint>

struct ImageDesc {
    uint8_t* pixels;       // start of the buffer; read for the images, written for the map
    int32_t width;         // pixels per row
    int32_t height;        // number of rows
    int32_t bytesPerPixel; // bytes (channels) per pixel
    int32_t rowBytes;      // distance from the start of one row to the next
};
