#include "render/UnmatchedSpan.h"

#include <algorithm>
#include <bit>

namespace {

// Whether any of bits [begin, end) is set (begin < end).
bool anyBit(const uint64_t* bits, int64_t begin, int64_t end)
{
    const int64_t firstWord = begin / 64;
    const int64_t lastWord = (end - 1) / 64;
    const uint64_t low = ~uint64_t{0} << (begin % 64);
    const uint64_t high = ~uint64_t{0} >> (63 - (end - 1) % 64);
    if (firstWord == lastWord)
        return (bits[firstWord] & low & high) != 0;
    if ((bits[firstWord] & low) != 0 || (bits[lastWord] & high) != 0)
        return true;
    for (int64_t w = firstWord + 1; w < lastWord; ++w)
        if (bits[w] != 0)
            return true;
    return false;
}

} // namespace

UnmatchedSpan::UnmatchedSpan(const MapPyramid& pyramid, PaneZoom zoom, int64_t first, int count,
                             const int32_t* columns)
    : m_pyramid(pyramid), m_zoom(zoom), m_first(first), m_count(count), m_columns(columns)
{
    if (zoom.isPowerOfTwo() || count <= 0 || pyramid.empty())
        return;
    const int64_t end = std::min<int64_t>(columns[count], pyramid.width(0));
    m_firstWord = static_cast<std::size_t>(columns[0] / 64);
    m_ored.resize(static_cast<std::size_t>((end + 63) / 64) - m_firstWord);
}

void UnmatchedSpan::flags(int64_t row, uint8_t* flags)
{
    if (m_zoom.isPowerOfTwo())
        levelFlags(row, flags);
    else
        coveredFlags(row, flags);
}

void UnmatchedSpan::levelFlags(int64_t row, uint8_t* flags) const
{
    const int level = -m_zoom.log2;
    const uint64_t* bits = m_pyramid.row(level, row);
    for (int i = 0; i < m_count; ++i) {
        const int64_t x = m_first + i;
        flags[i] = static_cast<uint8_t>((bits[x / 64] >> (x % 64)) & 1u);
    }
}

void UnmatchedSpan::coveredFlags(int64_t row, uint8_t* flags)
{
    const int64_t top = m_zoom.imageAt(row);
    const int64_t bottom = std::clamp<int64_t>(m_zoom.imageAt(row + 1), top + 1, m_pyramid.height(0));
    std::fill(m_ored.begin(), m_ored.end(), 0);
    for (int64_t y = top; y < bottom; ++y) {
        const uint64_t* bits = m_pyramid.row(0, y) + m_firstWord;
        for (std::size_t w = 0; w < m_ored.size(); ++w)
            m_ored[w] |= bits[w];
    }
    const int64_t base = static_cast<int64_t>(m_firstWord) * 64;
    const int64_t width = m_pyramid.width(0);
    for (int i = 0; i < m_count; ++i) {
        const int64_t begin = m_columns[i];
        const int64_t end = std::min<int64_t>(std::max<int64_t>(m_columns[i + 1], begin + 1), width);
        flags[i] = static_cast<uint8_t>(begin < end && anyBit(m_ored.data(), begin - base, end - base));
    }
}
