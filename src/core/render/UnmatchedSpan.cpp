#include "render/UnmatchedSpan.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/CpuClones.h"
#include "engine/BitRows.h"

namespace {

// For every byte of bits, its eight bits as flags of a byte each, the lowest
// bit first in memory.
struct ByteFlags {
    uint64_t of[256];
};

constexpr ByteFlags makeByteFlags()
{
    ByteFlags table{};
    for (unsigned byte = 0; byte < 256; ++byte)
        for (unsigned bit = 0; bit < 8; ++bit)
            if (byte >> bit & 1u)
                table.of[byte] |= uint64_t{1} << (8 * bit);
    return table;
}

constexpr ByteFlags kByteFlags = makeByteFlags();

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

ORTLAN_CPU_CLONES("avx2", "default")
void orInto(uint64_t* __restrict into, const uint64_t* __restrict row, std::size_t words)
{
    for (std::size_t w = 0; w < words; ++w)
        into[w] |= row[w];
}

// bits[x] |= bits[x + shift] for every x, 0 < shift < 64, the word past the
// end read as 0.
ORTLAN_CPU_CLONES("avx2", "default")
void orShiftedDown(uint64_t* bits, std::size_t words, int shift)
{
    for (std::size_t w = 0; w + 1 < words; ++w)
        bits[w] |= bits[w] >> shift | bits[w + 1] << (64 - shift);
    bits[words - 1] |= bits[words - 1] >> shift;
}

} // namespace

UnmatchedSpan::UnmatchedSpan(const MapPyramid& pyramid, PaneZoom zoom, int64_t first, int count,
                             const int32_t* columns)
    : m_pyramid(&pyramid), m_zoom(zoom), m_first(first), m_count(count), m_columns(columns)
{
    if (zoom.isPowerOfTwo() || count <= 0 || pyramid.empty())
        return;
    const int64_t end = std::min<int64_t>(columns[count], pyramid.width(0));
    m_firstWord = static_cast<std::size_t>(columns[0] / 64);
    m_ored.resize(static_cast<std::size_t>((end + 63) / 64) - m_firstWord);
    // The fewest image columns a device column covers.
    m_window = pyramid.width(0);
    for (int i = 0; i < count; ++i)
        m_window = std::min<int64_t>(m_window, columns[i + 1] - columns[i]);
    m_window = std::clamp<int64_t>(m_window, 1, 64);
    // The two windows each device column but the last asks: from its start,
    // and ending at its end (the last may be cut short by the picture's edge).
    const int64_t base = static_cast<int64_t>(m_firstWord) * 64;
    m_asked.resize(2 * static_cast<std::size_t>(count));
    for (int i = 0; i + 1 < count; ++i) {
        m_asked[2 * static_cast<std::size_t>(i)] = static_cast<uint32_t>(columns[i] - base);
        m_asked[2 * static_cast<std::size_t>(i) + 1] = static_cast<uint32_t>(columns[i + 1] - base - m_window);
    }
}

UnmatchedSpan::UnmatchedSpan(const ZoomedUnmatched& zoomed, int64_t first, int count)
    : m_zoomed(&zoomed), m_zoom(zoomed.zoom()), m_first(first), m_count(count)
{
}

void UnmatchedSpan::flags(int64_t row, uint8_t* flags)
{
    if (m_zoomed != nullptr || m_zoom.isPowerOfTwo())
        levelFlags(row, flags);
    else
        coveredFlags(row, flags);
}

// The level's bits (or the zoomed flags') from m_first on, a word at a time.
void UnmatchedSpan::levelFlags(int64_t row, uint8_t* flags) const
{
    const uint64_t* bits = nullptr;
    int64_t words = 0;
    if (m_zoomed != nullptr) {
        bits = m_zoomed->row(row);
        words = static_cast<int64_t>(m_zoomed->wordsPerRow());
    } else {
        const int level = -m_zoom.log2;
        bits = m_pyramid->row(level, row);
        words = static_cast<int64_t>(m_pyramid->wordsPerRow(level));
    }
    for (int i = 0; i < m_count; i += 64) {
        const int64_t x = m_first + i;
        const int64_t w = x / 64;
        const int shift = static_cast<int>(x % 64);
        uint64_t word = bits[w] >> shift;
        if (shift != 0 && w + 1 < words)
            word |= bits[w + 1] << (64 - shift);
        const int n = std::min(64, m_count - i);
        // Eight flags at a time from the table, the rest one by one.
        int j = 0;
        for (; j + 8 <= n; j += 8) {
            const uint64_t eight = kByteFlags.of[(word >> j) & 0xFFu];
            std::memcpy(flags + i + j, &eight, 8);
        }
        for (; j < n; ++j)
            flags[i + j] = static_cast<uint8_t>((word >> j) & 1u);
    }
}

// The rows the device row covers ORed into one; then every bit turned into
// the OR of the window of bits from it on, so that each device column asks
// two bits: the window at its start and the one ending at its end, which
// together cover it when it is at most two windows wide.
void UnmatchedSpan::coveredFlags(int64_t row, uint8_t* flags)
{
    const int64_t top = m_zoom.imageAt(row);
    const int64_t bottom = std::clamp<int64_t>(m_zoom.imageAt(row + 1), top + 1, m_pyramid->height(0));
    std::fill(m_ored.begin(), m_ored.end(), 0);
    for (int64_t y = top; y < bottom; ++y)
        orInto(m_ored.data(), m_pyramid->row(0, y) + m_firstWord, m_ored.size());
    m_windows = m_ored;
    for (int64_t covered = 1; covered < m_window;) {
        const int64_t step = std::min(covered, m_window - covered);
        orShiftedDown(m_windows.data(), m_windows.size(), static_cast<int>(step));
        covered += step;
    }
    // Bits asked without branches: whether a device pixel is unmatched is a
    // coin toss on a busy map.
    const uint64_t* windows = m_windows.data();
    const int last = m_count - 1;
    for (int i = 0; i < last; ++i) {
        const uint32_t first = m_asked[2 * static_cast<std::size_t>(i)];
        const uint32_t second = m_asked[2 * static_cast<std::size_t>(i) + 1];
        flags[i] = static_cast<uint8_t>(((windows[first / 64] >> (first % 64)) | (windows[second / 64] >> (second % 64))) & 1u);
    }
    // The last may be cut short by the picture's edge.
    const int64_t base = static_cast<int64_t>(m_firstWord) * 64;
    const int64_t begin = m_columns[last] - base;
    const int64_t end = std::min<int64_t>(m_columns[last + 1], m_pyramid->width(0)) - base;
    flags[last] = static_cast<uint8_t>(begin < end && anyBit(m_ored.data(), begin, end));
}

bool ZoomedUnmatched::Suits(const MapPyramid& pyramid, PaneZoom zoom)
{
    if (pyramid.empty() || zoom.isPowerOfTwo() || zoom.factor() >= 1 || zoom.log2 < 1 - MapPyramid::kLevels)
        return false;
    const int64_t width = zoom.deviceLength(pyramid.width(0));
    const int64_t height = zoom.deviceLength(pyramid.height(0));
    return width > 0 && height > 0 && height <= kMostBits / ((width + 63) / 64 * 64);
}

ZoomedUnmatched::ZoomedUnmatched(const MapPyramid& pyramid, PaneZoom zoom)
    : m_zoom(zoom), m_mapWidth(pyramid.width(0)), m_mapHeight(pyramid.height(0)),
      m_width(zoom.deviceLength(m_mapWidth)), m_height(zoom.deviceLength(m_mapHeight)),
      m_words(static_cast<std::size_t>((m_width + 63) / 64))
{
    m_bits.resize(m_words * static_cast<std::size_t>(m_height));
    const int count = static_cast<int>(m_width);
    std::vector<int32_t> columns(static_cast<std::size_t>(count) + 1);
    ImagePositions(zoom, 0, count, columns.data());
    UnmatchedSpan span(pyramid, zoom, 0, count, columns.data());
    std::vector<uint8_t> flags(static_cast<std::size_t>(count));
    for (int64_t y = 0; y < m_height; ++y) {
        span.flags(y, flags.data());
        uint64_t* bits = m_bits.data() + static_cast<std::size_t>(y) * m_words;
        for (int x = 0; x < count; x += 64)
            bits[x / 64] = PackFlags(flags.data() + x, std::min(64, count - x));
    }
}
