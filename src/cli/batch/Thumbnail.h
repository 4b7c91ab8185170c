#pragma once
// A small copy of a picture for the HTML report, made from its rows as they
// stream past: each thumbnail pixel stands for a square of picture pixels,
// the picture's proportions kept within a box of kThumbnailWidth x
// kThumbnailHeight pixels (never enlarged). A picture shows the average of
// the square; a map, given as palette indices ordered darkest first, the
// smallest index of the square, so that a single unmatched pixel still shows
// in the small copy.
//
// A picture much taller or wider than the box (a whole web page, a banner)
// would shrink to a sliver: its thumbnail is made at the scale that fits its
// shorter side and cut to a box-sized window around a point given at the end
// (the largest change), and the report says it is a crop.

#include <cstdint>
#include <string>
#include <vector>

// The box the table shows each thumbnail in, at this size.
inline constexpr int32_t kThumbnailWidth = 160;
inline constexpr int32_t kThumbnailHeight = 120;

// Thumbnail pixels as a PNG file at `path`: empty, or what failed.
std::string WriteThumbnail(const std::string& path, const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                           int channels);

struct ThumbnailLayout {
    int32_t step;   // picture pixels a thumbnail pixel spans, across and down
    int32_t width;  // the whole picture at that step, in thumbnail pixels
    int32_t height;
    bool crop;      // only a window of it is kept
    int32_t keptWidth;  // the thumbnail's size: the window's, or the whole
    int32_t keptHeight;
};

// How a width x height picture is made small.
ThumbnailLayout ThumbnailLayoutOf(int32_t width, int32_t height);

// A window of a thumbnail, in its pixels.
struct ThumbnailWindow {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The kept window of `layout`, centred on the picture's pixel (x, y) as far
// as the picture allows; the whole when it is not a crop.
ThumbnailWindow ThumbnailWindowAround(const ThumbnailLayout& layout, int64_t x, int64_t y);

// The pixels of `window` out of a thumbnail's `pixels` of `width` pixels a
// row and `channels` bytes a pixel.
std::vector<uint8_t> CutWindow(const std::vector<uint8_t>& pixels, int32_t width, int channels,
                               const ThumbnailWindow& window);

class Thumbnail {
public:
    enum class Kind {
        Average,  // pixels of 3 or 4 bytes, each channel averaged over the square
        Smallest, // one byte a pixel, the square's smallest
    };

    // For a width x height picture of `channels` bytes a pixel (1 for
    // Kind::Smallest).
    Thumbnail(int32_t width, int32_t height, int channels, Kind kind = Kind::Average);

    int32_t width() const { return m_layout.width; }
    int32_t height() const { return m_layout.height; }
    int channels() const { return m_channels; }

    // Picture row y, of width * channels bytes; rows come top to bottom.
    void addRow(int64_t y, const uint8_t* row);

    const ThumbnailLayout& layout() const { return m_layout; }

    // The whole picture's thumbnail pixels, rows top down, once every row
    // was added (of layout().width x layout().height pixels).
    const std::vector<uint8_t>& pixels() const { return m_pixels; }

private:
    void finishBand(int32_t ty);

    int32_t m_sourceWidth;
    int32_t m_sourceHeight;
    int m_channels;
    Kind m_kind;
    ThumbnailLayout m_layout;
    int32_t m_step;
    int32_t m_width;
    // The current band of `step` rows, column by column: each picture
    // byte's sum down the band (Average), or its smallest (Smallest).
    static constexpr int32_t kNarrowSteps = 257;
    bool m_narrowSums = false; // the sums fit 16 bits
    std::vector<uint64_t> m_columnSums;
    std::vector<uint16_t> m_columnSums16;
    std::vector<uint8_t> m_columnSmallest;
    std::vector<uint8_t> m_pixels;
};
