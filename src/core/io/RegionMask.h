#pragma once
// The ignore mask of rectangles given by their corners rather than drawn:
// a picture white but for black rectangles, alone (the size of the compared
// area) or laid over an ignore mask file, whose size it then takes and whose
// black pixels stay black. The comparison reads it as any mask.

#include <cstdint>
#include <vector>

#include "io/RowSource.h"

class RegionMask final : public RowSource {
public:
    struct Rectangle {
        int32_t x = 0;
        int32_t y = 0;
        int32_t width = 0;
        int32_t height = 0;
    };

    // `file`, when not null, is the mask file's source and outlives this one;
    // without it the mask is width x height. Every rectangle lies inside the
    // mask.
    RegionMask(RowSource* file, int32_t width, int32_t height, std::vector<Rectangle> rectangles);

    int32_t width() const override { return m_width; }
    int32_t height() const override { return m_height; }
    int32_t bytesPerPixel() const override { return m_bytesPerPixel; }
    int64_t blockBytes(int64_t count) const override;
    Expected<RowSpan, ReadFailure> readRows(int64_t y0, int64_t count, uint8_t* block) override;
    bool sequential() const override { return m_file != nullptr && m_file->sequential(); }

private:
    int64_t rowBytes() const { return int64_t{m_width} * m_bytesPerPixel; }

    RowSource* m_file;
    int32_t m_width;
    int32_t m_height;
    int32_t m_bytesPerPixel;
    std::vector<Rectangle> m_rectangles;
};
