#pragma once
// A small copy of a picture for the HTML report, made from its rows as they
// stream past: each thumbnail pixel stands for a square of picture pixels,
// the longer side at most kThumbnailSide pixels (never enlarged). A picture
// shows the average of every other row and column of the square; a map its
// darkest pixel, so that a single unmatched (black) pixel still shows in the
// small copy.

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
    enum class Kind { Average, Darkest };

    // For a width x height picture of `channels` (3 or 4) bytes a pixel.
    Thumbnail(int32_t width, int32_t height, int channels, Kind kind = Kind::Average);

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }

    // Picture row y (rows in any order, each once).
    void addRow(int64_t y, const uint8_t* row);

    // The thumbnail's pixels, rows top down.
    std::vector<uint8_t> pixels() const;
    int channels() const { return m_channels; }


private:
    int32_t m_sourceWidth;
    int32_t m_sourceHeight;
    int m_channels;
    Kind m_kind;
    int32_t m_step;
    int32_t m_width;
    int32_t m_height;
    std::vector<uint64_t> m_sums; // per thumbnail pixel and channel
    std::vector<uint8_t> m_darkest;    // Darkest: per thumbnail pixel, its darkest picture pixel so far
    std::vector<uint16_t> m_lightness; // and that pixel's sum of channels
    std::vector<uint16_t> m_rowLightness; // the sums of channels of the row being added
};
