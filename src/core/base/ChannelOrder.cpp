#include "base/ChannelOrder.h"

#include <algorithm>
#include <cstring>

namespace {

// Which byte of a 48-byte block (16 three-byte pixels) each output byte of
// a red-blue exchange takes: the one two after it (blue, from red's place),
// itself (green) or the one two before it (red).
struct ExchangeMasks {
    uint8_t fromAfter[48];
    uint8_t fromItself[48];
    uint8_t fromBefore[48];
};

constexpr ExchangeMasks makeExchangeMasks()
{
    ExchangeMasks m{};
    for (int j = 0; j < 48; ++j) {
        m.fromAfter[j] = j % 3 == 0 ? 0xFF : 0;
        m.fromItself[j] = j % 3 == 1 ? 0xFF : 0;
        m.fromBefore[j] = j % 3 == 2 ? 0xFF : 0;
    }
    return m;
}

constexpr ExchangeMasks kExchange = makeExchangeMasks();

} // namespace

// `in` with red and blue of each 3-byte pixel exchanged into `out`: libspng
// delivers red, green, blue; the engine wants blue, green, red. Each byte is
// a masked choice of three neighbours, so the blocks vectorise on any x86-64
// without byte shuffles; the first and last pixels, whose neighbours would
// lie outside the row, are done one by one.
void ExchangeRedBlue3(const uint8_t* __restrict in, uint8_t* __restrict out, int64_t width)
{
    const int64_t bytes = width * 3;
    int64_t at = 3;
    for (; at + 48 + 3 <= bytes; at += 48)
        for (int j = 0; j < 48; ++j)
            out[at + j] = static_cast<uint8_t>((in[at + j + 2] & kExchange.fromAfter[j]) |
                                               (in[at + j] & kExchange.fromItself[j]) |
                                               (in[at + j - 2] & kExchange.fromBefore[j]));
    for (int64_t x = 0; x < width; x = x == 0 ? std::max<int64_t>(1, at / 3) : x + 1) {
        out[3 * x] = in[3 * x + 2];
        out[3 * x + 1] = in[3 * x + 1];
        out[3 * x + 2] = in[3 * x];
    }
}

// The same for 4-byte pixels, in place: one word a pixel.
void ExchangeRedBlue4(uint8_t* row, int64_t width)
{
    for (int64_t x = 0; x < width; ++x) {
        uint32_t pixel;
        std::memcpy(&pixel, row + 4 * x, 4);
        pixel = (pixel & 0xFF00FF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16);
        std::memcpy(row + 4 * x, &pixel, 4);
    }
}

