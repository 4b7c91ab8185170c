#pragma once
// A small copy of a picture for the HTML report, made from its rows as they
// stream past: each thumbnail pixel stands for a square of picture pixels,
// the longer side at most kThumbnailSide pixels (never enlarged). A picture
// shows the average of the square; a map, given as palette indices ordered
// darkest first, the smallest index of the square, so that a single
// unmatched pixel still shows in the small copy.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kThumbnailSide = 240;

// Thumbnail pixels as a PNG file at `path`: empty, or what failed.
std::string WriteThumbnail(const std::string& path, const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                           int channels);

struct ThumbnailSize {
    int32_t width;
    int32_t height;
    int32_t step; // picture pixels a thumbnail pixel spans, across and down
};

// The thumbnail's size for a width x height picture.
ThumbnailSize ThumbnailSizeOf(int32_t width, int32_t height);

class Thumbnail {
public:
    enum class Kind {
        Average,  // pixels of 3 or 4 bytes, each channel averaged over the square
        Smallest, // one byte a pixel, the square's smallest
    };

    // For a width x height picture of `channels` bytes a pixel (1 for
    // Kind::Smallest).
    Thumbnail(int32_t width, int32_t height, int channels, Kind kind = Kind::Average);

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    int channels() const { return m_channels; }

    // Picture row y, of width * channels bytes; rows come top to bottom.
    void addRow(int64_t y, const uint8_t* row);

    // The thumbnail's pixels, rows top down, once every row was added.
    const std::vector<uint8_t>& pixels() const { return m_pixels; }

private:
    void finishBand(int32_t ty);

    int32_t m_sourceWidth;
    int32_t m_sourceHeight;
    int m_channels;
    Kind m_kind;
    int32_t m_step;
    int32_t m_width;
    int32_t m_height;
    // The current band of `step` rows, column by column: each picture
    // byte's sum down the band (Average), or its smallest (Smallest).
    static constexpr int32_t kNarrowSteps = 257;
    bool m_narrowSums = false; // the sums fit 16 bits
    std::vector<uint32_t> m_columnSums;
    std::vector<uint16_t> m_columnSums16;
    std::vector<uint8_t> m_columnSmallest;
    std::vector<uint8_t> m_pixels;
};
