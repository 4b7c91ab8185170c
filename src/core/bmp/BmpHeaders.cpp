/*
 * Builds the two BMP header structs from raw bytes, field by field at fixed offsets, so that
 * neither struct padding nor the machine's byte order affects the result.
 */
#include "bmp/BmpHeaders.h"

namespace {

uint16_t le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t le32(const uint8_t* p)
{
    // Each byte is widened before its shift: as a plain int, 0x80 << 24 would not fit.
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

int32_t le32s(const uint8_t* p)
{
    return static_cast<int32_t>(le32(p)); // two's complement, as the format stores it
}

} // namespace

BITMAPFILEHEADER DecodeFileHeader(const uint8_t (&b)[kFileHeaderBytes])
{
    // Offset 10 plus four bytes makes byte 13 the last one read.
    return BITMAPFILEHEADER{le16(b), le32(b + 2), le16(b + 6), le16(b + 8), le32(b + 10)};
}

BITMAPINFOHEADER DecodeInfoHeader(const uint8_t (&b)[kInfoHeaderBytes])
{
    return BITMAPINFOHEADER{le32(b),      le32s(b + 4),  le32s(b + 8),  le16(b + 12),
                            le16(b + 14), le32(b + 16),  le32(b + 20),  le32s(b + 24),
                            le32s(b + 28), le32(b + 32), le32(b + 36)};
}
