/*
 * Makes reproducible picture pairs in memory and keeps one per size. The constructor allocates
 * three buffers of equal size, fills the first picture, derives the second from it and clears the
 * map. Both filling steps draw from one generator seeded by the size, so a change in the number or
 * order of draws in the first also alters the second. SharedBenchPair hands out the same pair each
 * time, so a map written by one benchmark stays there for the next.
 */
#include "BenchImages.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "store/PixelAllocator.h"

namespace {

// xorshift64*: fast, reproducible, good enough for test pictures.
struct Rng {
    // Must never be zero: shifts and XORs would keep it zero, and every draw after that would be
    // zero too.
    uint64_t state;
    uint64_t next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1DULL;
    }
    // Takes the upper 32 bits of the draw. n must not be zero, as it is the divisor.
    uint32_t below(uint32_t n) { return static_cast<uint32_t>((next() >> 32) % n); }
};

// Each channel is a ramp of at most 191 plus noise of at most 63, so the sum reaches 254 at most
// and does not wrap in a byte.
void fillFirst(uint8_t* pixels, int width, int height, Rng& rng)
{
    for (int y = 0; y < height; ++y) {
        uint8_t* row = pixels + static_cast<std::size_t>(y) * 3 * width;
        const auto green = static_cast<uint8_t>(y * 191 / std::max(1, height - 1));
        for (int x = 0; x < width; ++x) {
            const uint64_t noise = rng.next();
            row[3 * x] = static_cast<uint8_t>((((x + y) * 3) / 2) % 192 + (noise & 63));
            row[3 * x + 1] = static_cast<uint8_t>(green + ((noise >> 8) & 63));
            row[3 * x + 2] = static_cast<uint8_t>(x * 191 / std::max(1, width - 1) + ((noise >> 16) & 63));
        }
    }
    // A few flat areas, as screens have.
    for (int k = 0; k < 6; ++k) {
        // For a width of 1000 this gives 62 + 1 + (0..125), so 63 to 188 pixels.
        const int rw = width / 16 + 1 + static_cast<int>(rng.below(static_cast<uint32_t>(width / 8 + 1)));
        const int rh = height / 16 + 1 + static_cast<int>(rng.below(static_cast<uint32_t>(height / 8 + 1)));
        const int x0 = static_cast<int>(rng.below(static_cast<uint32_t>(std::max(1, width - rw))));
        const int y0 = static_cast<int>(rng.below(static_cast<uint32_t>(std::max(1, height - rh))));
        const uint8_t colour[3] = {static_cast<uint8_t>(rng.next()), static_cast<uint8_t>(rng.next()),
                                   static_cast<uint8_t>(rng.next())};
        for (int y = y0; y < std::min(height, y0 + rh); ++y)
            for (int x = x0; x < std::min(width, x0 + rw); ++x)
                std::memcpy(pixels + (static_cast<std::size_t>(y) * width + x) * 3, colour, 3);
    }
}

void deriveSecond(const uint8_t* first, uint8_t* second, int width, int height, Rng& rng)
{
    const std::size_t pixelCount = static_cast<std::size_t>(width) * height;
    std::memcpy(second, first, pixelCount * 3);
    // A 1000 x 1000 pair gets a block of 31 pixels a side at column 333, row 333; an 8000 x 8000
    // pair one of 250. The shifted rows are read from the first picture, so source and target
    // never overlap.
    const int size = std::max(16, std::min(width, height) / 32);
    const int bx = std::max(0, std::min(width / 3, width - size - 1));
    const int by = height / 3;
    for (int y = by; y < std::min(height, by + size); ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * width * 3;
        const int columns = std::min(size, width - bx - 1);
        if (columns > 0)
            std::memcpy(second + row + 3 * (bx + 1), first + row + 3 * bx, static_cast<std::size_t>(columns) * 3);
    }
    for (std::size_t n = 0; n < pixelCount / 100; ++n) {
        uint8_t* p = second + (rng.next() % pixelCount) * 3;
        for (int c = 0; c < 3; ++c) {
            const int d = 1 + static_cast<int>(rng.below(5));
            // Steps down where it can and up otherwise, so the byte never wraps: with d = 5, 7
            // becomes 2 and 3 becomes 8.
            p[c] = static_cast<uint8_t>(p[c] >= d ? p[c] - d : p[c] + d);
        }
    }
    for (std::size_t n = 0; n < pixelCount / 1000; ++n) {
        uint8_t* p = second + (rng.next() % pixelCount) * 3;
        p[0] ^= 0x80;
        p[1] ^= 0x80;
        p[2] ^= 0x80;
    }
}

} // namespace

BenchPair::BenchPair(int width, int height)
    : m_width(width), m_height(height), m_bytes(static_cast<std::size_t>(width) * height * 3),
      m_first(SystemPixelAllocator().allocate(m_bytes)), m_second(SystemPixelAllocator().allocate(m_bytes)),
      m_map(SystemPixelAllocator().allocate(m_bytes))
{
    // The size is mixed in so that each size has its own content, the same in every run.
    Rng rng{0x9E3779B97F4A7C15ULL ^ (static_cast<uint64_t>(width) << 20) ^ static_cast<uint64_t>(height)};
    fillFirst(m_first, width, height, rng);
    deriveSecond(m_first, m_second, width, height, rng);
    std::memset(m_map, 0, m_bytes); // touched once, as after a first comparison
}

BenchPair::~BenchPair()
{
    SystemPixelAllocator().release(m_first, m_bytes);
    SystemPixelAllocator().release(m_second, m_bytes);
    SystemPixelAllocator().release(m_map, m_bytes);
}

BenchPair& SharedBenchPair(int width, int height)
{
    // The map holds pointers, so a returned reference stays valid while pairs of other sizes are
    // added.
    static std::map<std::pair<int, int>, std::unique_ptr<BenchPair>> pairs;
    auto& slot = pairs[{width, height}];
    if (!slot)
        slot = std::make_unique<BenchPair>(width, height);
    return *slot;
}
