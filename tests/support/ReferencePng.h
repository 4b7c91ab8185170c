#pragma once
// PNG files decoded whole by libspng, the reference the project's own decoder
// is checked against (tests and the PNG fuzz target): the same rows in the
// engine's byte order, or libspng's refusal and where it came.

#include <cstdint>
#include <string>
#include <vector>

struct ReferencePng {
    enum class Stage { Decoded, Header, Image, Tail };
    Stage failedAt = Stage::Decoded; // Decoded: every row and every chunk to IEND read
    int code = 0;                    // libspng's error code
    std::string text;                // and its words
    uint32_t width = 0;
    uint32_t height = 0;
    bool hasAlpha = false; // alpha of its own, or transparency
    int bitDepth = 0;
    std::vector<uint8_t> rows; // blue, green, red, and alpha when 4 bytes a pixel

    bool crcRefusal() const;
};

// `file` decoded by libspng into `channels` bytes a pixel (3 or 4; 0 for 4
// when the picture has alpha, 3 otherwise). Pictures with more than
// `mostBytes` bytes of pixels are not decoded (failedAt Image, code -1).
ReferencePng DecodeWithLibspng(const std::vector<uint8_t>& file, int channels = 0,
                               int64_t mostBytes = int64_t{64} << 20);
