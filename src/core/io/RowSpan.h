#pragma once
// Where the rows of a block read from a picture lie in memory.

#include <cstdint>

// Rows of the picture read into a block: picture row y0 + i starts at
// row0 + i * stride (the stride is negative for a bottom-up file).
struct RowSpan {
    const uint8_t* row0 = nullptr;
    int64_t stride = 0;
    const uint8_t* row(int64_t i) const { return row0 + i * stride; }
};
