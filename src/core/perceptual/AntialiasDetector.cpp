#include "perceptual/AntialiasDetector.h"

#include <cstring>

#include "perceptual/OklabMetric.h"
#include "perceptual/YiqMetric.h"

namespace perceptual {

namespace {

// Pixel x of row dy packed into 32 bits (blue, green, red, alpha from the low
// byte up; alpha 255 for 3-byte pixels), so that two pixels are the same
// when their numbers are.
uint32_t packed(const PixelWindow& image, int32_t x, int32_t dy)
{
    const uint8_t* p = image.pixel(x, dy);
    if (image.bytesPerPixel >= 4) {
        uint32_t v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | 0xFF000000u;
}

Rgba unpacked(uint32_t v)
{
    return Rgba{static_cast<int32_t>((v >> 16) & 0xFF), static_cast<int32_t>((v >> 8) & 0xFF),
                static_cast<int32_t>(v & 0xFF), static_cast<int32_t>(v >> 24)};
}

// The 3 x 3 block around (x, dy) clipped to the compared area, and whether
// it was clipped.
struct Block {
    int32_t x0, x1, dy0, dy1;
    bool atEdge;
};

Block blockAround(const PixelWindow& image, int32_t x, int32_t dy)
{
    Block block{x > 0 ? x - 1 : 0, x + 1 < image.width ? x + 1 : x, dy - 1, dy + 1, false};
    if (image.row(block.dy0) == nullptr)
        block.dy0 = dy;
    if (image.row(block.dy1) == nullptr)
        block.dy1 = dy;
    block.atEdge = block.x0 == x || block.x1 == x || block.dy0 == dy || block.dy1 == dy;
    return block;
}

// Whether more than two neighbours of (x, dy), the edge of the area counting
// as one, hold exactly its bytes.
bool hasManySiblings(const PixelWindow& image, int32_t x, int32_t dy)
{
    const Block block = blockAround(image, x, dy);
    const uint32_t centre = packed(image, x, dy);
    int32_t same = block.atEdge ? 1 : 0;
    for (int32_t nx = block.x0; nx <= block.x1; ++nx)
        for (int32_t ny = block.dy0; ny <= block.dy1; ++ny) {
            if (nx == x && ny == dy)
                continue;
            if (packed(image, nx, ny) == centre && ++same > 2)
                return true;
        }
    return false;
}

struct Extreme {
    double delta = 0;
    int32_t x = 0;
    int32_t dy = 0;
};

bool hasManySiblingsInBoth(const PixelWindow& image, const PixelWindow& other, const Extreme& at)
{
    return hasManySiblings(image, at.x, at.dy) && hasManySiblings(other, at.x, at.dy);
}

} // namespace

template <class Metric>
bool IsAntialiased(const PixelWindow& image, const PixelWindow& other, int32_t x, int64_t index)
{
    const Block block = blockAround(image, x, 0);
    const uint32_t centre = packed(image, x, 0);
    const typename Metric::Brightness brightness(unpacked(centre), index, image.bytesPerPixel >= 4);
    int32_t equal = block.atEdge ? 1 : 0;
    Extreme lowest, highest; // the most negative and the most positive difference
    for (int32_t nx = block.x0; nx <= block.x1; ++nx)
        for (int32_t dy = block.dy0; dy <= block.dy1; ++dy) {
            if (nx == x && dy == 0)
                continue;
            const uint32_t neighbour = packed(image, nx, dy);
            const double delta = neighbour == centre ? 0 : brightness.delta(unpacked(neighbour));
            if (delta == 0) {
                if (++equal > 2)
                    return false;
            } else if (delta < lowest.delta) {
                lowest = Extreme{delta, nx, dy};
            } else if (delta > highest.delta) {
                highest = Extreme{delta, nx, dy};
            }
        }
    // An edge has neighbours on both sides of the centre's brightness.
    if (lowest.delta == 0 || highest.delta == 0)
        return false;
    return hasManySiblingsInBoth(image, other, lowest) || hasManySiblingsInBoth(image, other, highest);
}

template bool IsAntialiased<YiqMetric>(const PixelWindow&, const PixelWindow&, int32_t, int64_t);
template bool IsAntialiased<OklabMetric>(const PixelWindow&, const PixelWindow&, int32_t, int64_t);

} // namespace perceptual
