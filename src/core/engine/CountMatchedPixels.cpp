// The count reads every byte of the map once. For 3-byte pixels it looks at
// each byte together with the next two, contiguous loads that the compiler
// vectorises, and keeps only the sums at pixel starts; 4-byte pixels are
// read as one word each, other pixel sizes are counted one pixel at a time.

#include "engine/CountMatchedPixels.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr int kBgr = 3;
constexpr int kBlockBytes = 48; // 16 pixels
constexpr int kBlockPixels = kBlockBytes / kBgr;
// Per-byte sums are 8-bit: at most this many blocks before they are added up.
constexpr int kBlocksPerSum = 255;

struct PixelStarts {
    uint8_t start[kBlockBytes];
};

constexpr PixelStarts makePixelStarts()
{
    PixelStarts starts{};
    for (int j = 0; j < kBlockBytes; ++j)
        starts.start[j] = j % kBgr == 0 ? 1 : 0;
    return starts;
}

constexpr PixelStarts kPixelStarts = makePixelStarts();

// Every byte of the pixel is read; there is no early exit.
int64_t countPixels(const uint8_t* row, int64_t begin, int64_t end, int32_t bytesPerPixel)
{
    int64_t count = 0;
    for (int64_t x = begin; x < end; ++x) {
        const uint8_t* pixel = row + x * bytesPerPixel;
        uint8_t all = 1;
        for (int32_t k = 0; k < bytesPerPixel; ++k)
            all &= pixel[k] == 1;
        count += all;
    }
    return count;
}

int64_t countRowBgr(const uint8_t* row, int32_t width)
{
    int64_t count = 0;
    int64_t x = 0;
    // A block reads two bytes past its end, so it must be followed by at
    // least one more pixel of the row.
    while (x + kBlockPixels < width) {
        uint8_t sums[kBlockBytes] = {};
        for (int n = 0; n < kBlocksPerSum && x + kBlockPixels < width; ++n, x += kBlockPixels) {
            const uint8_t* p = row + x * kBgr;
            for (int j = 0; j < kBlockBytes; ++j)
                sums[j] += (p[j] == 1) & (p[j + 1] == 1) & (p[j + 2] == 1) & kPixelStarts.start[j];
        }
        for (uint8_t sum : sums)
            count += sum;
    }
    return count + countPixels(row, x, width, kBgr);
}

// A 4-byte pixel matched when its word is 0x01010101: one compare a pixel.
int64_t countRowBgra(const uint8_t* row, int32_t width)
{
    int64_t count = 0;
    for (int64_t x = 0; x < width; ++x) {
        uint32_t word;
        std::memcpy(&word, row + 4 * x, 4);
        count += word == 0x01010101u;
    }
    return count;
}

} // namespace

int64_t CountMatchedInRow(const uint8_t* row, int32_t width, int32_t bytesPerPixel)
{
    if (bytesPerPixel == kBgr)
        return countRowBgr(row, width);
    return bytesPerPixel == 4 ? countRowBgra(row, width) : countPixels(row, 0, width, bytesPerPixel);
}

int64_t CountMatchedPixels(const ImageDesc& map)
{
    if (!map.hasPixels())
        return 0;
    int64_t count = 0;
    for (int64_t y = 0; y < map.height; ++y)
        count += CountMatchedInRow(map.row(y), map.width, map.bytesPerPixel);
    return count;
}
