#pragma once
// Below 1:1 a device pixel of the map and masked pictures stands for a block
// of image pixels: it shows them as unmatched when any of them is, so that
// no difference vanishes however far out the panes are zoomed. This finds
// those device pixels on a span of a device row, from the map's pyramid: at a
// power of two straight from the level of the zoom, at a factor between
// powers from level 0, the rows a device row covers ORed together and each
// device column's own run of bits tested.

#include <cstdint>
#include <vector>

#include "analysis/MapPyramid.h"
#include "render/PaneZoom.h"

class ZoomedUnmatched;

class UnmatchedSpan {
public:
    // Device columns [first, first + count) of the map zoomed out by `zoom`
    // (below 1, and no further out than the pyramid's levels reach). For a
    // factor between powers, `columns` holds the image column each of the
    // device columns starts at and, last, where the one after them would.
    UnmatchedSpan(const MapPyramid& pyramid, PaneZoom zoom, int64_t first, int count, const int32_t* columns);

    // The same reading the flags from `zoomed`, worked out before for this
    // zoom and pyramid.
    UnmatchedSpan(const ZoomedUnmatched& zoomed, int64_t first, int count);

    // Device row `row` of the picture: flags[i] = 1 when some image pixel that
    // device column first + i covers is unmatched, else 0.
    void flags(int64_t row, uint8_t* flags);

private:
    void levelFlags(int64_t row, uint8_t* flags) const;
    void coveredFlags(int64_t row, uint8_t* flags);

    const MapPyramid* m_pyramid = nullptr;
    const ZoomedUnmatched* m_zoomed = nullptr;
    PaneZoom m_zoom;
    int64_t m_first;
    int m_count;
    const int32_t* m_columns = nullptr;
    // Level-0 words [m_firstWord, m_firstWord + m_ored.size()) of the rows a
    // device row covers, ORed; and each bit of that ORed with the m_window - 1
    // bits after it (m_window: the fewest image columns a device column covers).
    std::size_t m_firstWord = 0;
    std::vector<uint64_t> m_ored;
    std::vector<uint64_t> m_windows;
    int64_t m_window = 1;
    // For each device column, the two bits of m_windows that say whether it
    // covers an unmatched pixel.
    std::vector<uint32_t> m_asked;
};

// The flags of every device pixel of a map zoomed out by a factor between
// powers, worked out once, a bit each: 全体表示's factor shows the whole
// picture within its pane, so there are a pane's worth of them, and every
// repaint at that zoom then reads them as it reads a level of the pyramid.
class ZoomedUnmatched {
public:
    // Bits beyond this are not kept (a picture zoomed by a factor between
    // powers that is larger than a few screens).
    static constexpr int64_t kMostBits = int64_t{64} << 20;

    // Whether the flags of `pyramid` at `zoom` are worth keeping: a factor
    // between powers below 1, within the pyramid's reach, at most kMostBits.
    static bool Suits(const MapPyramid& pyramid, PaneZoom zoom);
    ZoomedUnmatched(const MapPyramid& pyramid, PaneZoom zoom);

    // Whether these are the flags of a map of `width` x `height` at `zoom`.
    bool of(int64_t width, int64_t height, PaneZoom zoom) const
    {
        return zoom == m_zoom && width == m_mapWidth && height == m_mapHeight;
    }
    PaneZoom zoom() const { return m_zoom; }
    int64_t width() const { return m_width; }
    int64_t height() const { return m_height; }
    std::size_t wordsPerRow() const { return m_words; }
    const uint64_t* row(int64_t y) const { return m_bits.data() + static_cast<std::size_t>(y) * m_words; }

private:
    PaneZoom m_zoom;
    int64_t m_mapWidth = 0;
    int64_t m_mapHeight = 0;
    int64_t m_width = 0; // device pixels
    int64_t m_height = 0;
    std::size_t m_words = 0;
    std::vector<uint64_t> m_bits;
};
