/*
 * Picks one of four conversions from the picture's colour type when constructed, then runs it on
 * one row at a time. Grey and palette pictures share a table of ready pixels, filled once in the
 * constructor, while the other kinds are worked out pixel by pixel. Converting changes no member,
 * so rows may be converted in whatever order suits the caller.
 */
#include "io/PngPixels.h"

#include <cstring>

#include "base/ByteOrder.h"
#include "base/ChannelOrder.h"

namespace {

// Reads two bytes, high byte first; `at + 1` must lie within the vector.
uint16_t be16(const std::vector<uint8_t>& bytes, std::size_t at)
{
    return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

} // namespace

PngPixels::PngPixels(const PngInfo& info, bool alpha) : m_alpha(alpha), m_depth(info.bitDepth)
{
    switch (info.colour) {
    case 2:
        m_kind = Kind::Rgb;
        if (info.hasTransparency) {
            const std::vector<uint8_t>& t = info.transparency;
            // A key past 255 matches no 8-bit sample.
            m_keyed = be16(t, 0) < 256 && be16(t, 2) < 256 && be16(t, 4) < 256;
            // The low byte of each 16-bit key value is enough: m_keyed is set only when the high
            // bytes are zero.
            m_key[0] = t[1];
            m_key[1] = t[3];
            m_key[2] = t[5];
        }
        return;
    case 6: m_kind = Kind::Rgba; return;
    case 4: m_kind = Kind::GreyAlpha; return;
    default: break;
    }
    m_kind = Kind::Table;
    if (info.colour == 3) {
        m_tableSize = static_cast<int>(info.palette.size() / 3);
        for (int i = 0; i < m_tableSize; ++i) {
            const uint8_t* rgb = &info.palette[static_cast<std::size_t>(3 * i)];
            const auto t = static_cast<std::size_t>(i);
            const uint8_t a = t < info.transparency.size() ? info.transparency[t] : 255;
            const uint8_t pixel[4] = {rgb[2], rgb[1], rgb[0], a};
            std::memcpy(m_table[i], pixel, 4);
        }
        return;
    }
    const int most = (1 << m_depth) - 1;
    // The key is compared with the sample before widening: at 2 bits a key of 1 clears the pixels
    // of grey 85 (1 * 255 / 3), while -1 or a key above `most` clears none.
    const int key = info.hasTransparency ? be16(info.transparency, 0) : -1;
    m_tableSize = most + 1;
    for (int v = 0; v <= most; ++v) {
        const auto grey = static_cast<uint8_t>(v * 255 / most);
        const uint8_t pixel[4] = {grey, grey, grey, static_cast<uint8_t>(v == key ? 0 : 255)};
        std::memcpy(m_table[v], pixel, 4);
    }
}

bool PngPixels::convert(const uint8_t* in, uint8_t* out, int64_t width) const
{
    switch (m_kind) {
    case Kind::Rgb: return convertRgb(in, out, width);
    case Kind::Rgba:
        for (int64_t x = 0; x < width; ++x) {
            uint32_t pixel;
            std::memcpy(&pixel, in + 4 * x, 4);
            // Loaded little-endian, the bytes R G B A read as 0xAABBGGRR: green and alpha stay,
            // red and blue change places. 0x80332211 becomes 0x80112233.
            pixel = (pixel & 0xFF00FF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16);
            std::memcpy(out + 4 * x, &pixel, 4);
        }
        return true;
    case Kind::GreyAlpha:
        for (int64_t x = 0; x < width; ++x) {
            const uint8_t g = in[2 * x];
            const uint8_t pixel[4] = {g, g, g, in[2 * x + 1]};
            std::memcpy(out + 4 * x, pixel, 4);
        }
        return true;
    case Kind::Table: return convertTable(in, out, width);
    }
    return false;
}

bool PngPixels::convertRgb(const uint8_t* in, uint8_t* out, int64_t width) const
{
    if (!m_alpha) {
        ExchangeRedBlue3(in, out, width);
        return true;
    }
    for (int64_t x = 0; x < width; ++x) {
        const uint8_t* p = in + 3 * x;
        const bool clear = m_keyed && p[0] == m_key[0] && p[1] == m_key[1] && p[2] == m_key[2];
        const uint8_t pixel[4] = {p[2], p[1], p[0], static_cast<uint8_t>(clear ? 0 : 255)};
        std::memcpy(out + 4 * x, pixel, 4);
    }
    return true;
}

bool PngPixels::convertTable(const uint8_t* in, uint8_t* out, int64_t width) const
{
    const int step = m_alpha ? 4 : 3;
    const int perByte = 8 / m_depth;
    const unsigned mask = (1u << m_depth) - 1;
    for (int64_t x = 0; x < width; ++x) {
        unsigned sample;
        if (m_depth == 8) {
            sample = in[x];
        } else {
            // The leftmost pixel sits in the highest bits: at 2 bits, pixel 5 is in byte 1 with
            // shift 8 - 2 * (1 + 1) = 4.
            const int shift = 8 - m_depth * (1 + static_cast<int>(x % perByte));
            sample = (in[x / perByte] >> shift) & mask;
        }
        // True only for a palette, since grey has an entry for each value its depth allows. The
        // pixels before the bad one are already in `out`.
        if (static_cast<int>(sample) >= m_tableSize)
            return false;
        std::memcpy(out + step * x, m_table[sample], static_cast<std::size_t>(step));
    }
    return true;
}
