#pragma once
// The two headers at the start of a BMP file, decoded field by field from
// their little-endian bytes.

#include <cstdint>

inline constexpr int kFileHeaderBytes = 14;
inline constexpr int kInfoHeaderBytes = 40;
inline constexpr uint16_t kBmpType = 0x4D42; // "BM"

struct BITMAPFILEHEADER {
    uint16_t bfType;
    uint32_t bfSize;
    uint16_t bfReserved1;
    uint16_t bfReserved2;
    uint32_t bfOffBits;
};

struct BITMAPINFOHEADER {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};

BITMAPFILEHEADER DecodeFileHeader(const uint8_t (&bytes)[kFileHeaderBytes]);
BITMAPINFOHEADER DecodeInfoHeader(const uint8_t (&bytes)[kInfoHeaderBytes]);
