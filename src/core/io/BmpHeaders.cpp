/*
 * Assembles both BMP header structs from fixed byte offsets instead of copying memory over them,
 * because bfSize sits at byte 2 of the file while alignment normally pads it to offset 4 in the
 * struct.
 */
#include "io/BmpHeaders.h"

#include "base/ByteOrder.h"

namespace {

int32_t le32s(const uint8_t* p)
{
    return static_cast<int32_t>(LoadLe32(p)); // two's complement, as the format stores it
}

} // namespace

BITMAPFILEHEADER DecodeFileHeader(const uint8_t (&b)[kFileHeaderBytes])
{
    return BITMAPFILEHEADER{LoadLe16(b), LoadLe32(b + 2), LoadLe16(b + 6), LoadLe16(b + 8), LoadLe32(b + 10)};
}

BITMAPINFOHEADER DecodeInfoHeader(const uint8_t (&b)[kInfoHeaderBytes])
{
    return BITMAPINFOHEADER{LoadLe32(b),      le32s(b + 4),  le32s(b + 8),  LoadLe16(b + 12),
                            LoadLe16(b + 14), LoadLe32(b + 16),  LoadLe32(b + 20),  le32s(b + 24),
                            le32s(b + 28), LoadLe32(b + 32), LoadLe32(b + 36)};
}
