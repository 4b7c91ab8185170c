#pragma once
// Small images for the engine tests, each in a buffer of its own, with room
// for fill bytes after each row.

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/ImageDesc.h"

struct TestImage {
    // width x height pixels of bytesPerPixel bytes, every byte `fill`; rows are
    // `padding` bytes longer than their pixels.
    TestImage(int32_t width, int32_t height, int32_t bytesPerPixel = 3, int32_t padding = 0, uint8_t fill = 0)
        : width(width), height(height), bytesPerPixel(bytesPerPixel), rowBytes(width * bytesPerPixel + padding),
          bytes(static_cast<std::size_t>(rowBytes) * height, fill)
    {
    }

    uint8_t* pixel(int32_t x, int32_t y)
    {
        return bytes.data() + static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x) * bytesPerPixel;
    }
    // Every channel of pixel (x, y) set to `value`.
    void set(int32_t x, int32_t y, uint8_t value) { std::memset(pixel(x, y), value, bytesPerPixel); }

    ImageDesc desc() { return ImageDesc{bytes.data(), width, height, bytesPerPixel, rowBytes}; }

    int32_t width;
    int32_t height;
    int32_t bytesPerPixel;
    int32_t rowBytes;
    std::vector<uint8_t> bytes;
};

// The map pixels as flags, row by row: 1 where every byte of the pixel is 1,
// 0 where every byte is 0, and -1 for a pixel whose bytes disagree or hold
// anything else.
inline std::vector<int> MapFlags(TestImage& map)
{
    std::vector<int> flags;
    for (int32_t y = 0; y < map.height; ++y)
        for (int32_t x = 0; x < map.width; ++x) {
            const uint8_t* p = map.pixel(x, y);
            int flag = p[0] <= 1 ? p[0] : -1;
            for (int32_t k = 1; k < map.bytesPerPixel; ++k)
                if (p[k] != p[0])
                    flag = -1;
            flags.push_back(flag);
        }
    return flags;
}

// `image` with one of its five values made unusable in turn: a null buffer,
// then each size at 0 or below.
inline std::vector<ImageDesc> BrokenDescs(const ImageDesc& image)
{
    std::vector<ImageDesc> broken(6, image);
    broken[0].pixels = nullptr;
    broken[1].width = 0;
    broken[2].height = -1;
    broken[3].bytesPerPixel = 0;
    broken[4].rowBytes = 0;
    broken[5].rowBytes = -9;
    return broken;
}
