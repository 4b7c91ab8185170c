#pragma once
// An image read a block of rows at a time, never whole.

#include <cstdint>

#include "base/Expected.h"
#include "io/ReadFailure.h"
#include "io/RowSpan.h"

// Rows [begin, end) of a picture.
struct RowRange {
    int64_t begin = 0;
    int64_t end = 0;
    bool operator==(const RowRange&) const = default;
};

class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
    virtual int32_t bytesPerPixel() const = 0;
    // The bytes readRows needs for a block of `count` rows.
    virtual int64_t blockBytes(int64_t count) const = 0;
    // Rows [y0, y0 + count) of the picture (y = 0 the top row) into `block`,
    // which holds blockBytes(count) bytes: where each row starts, or why not.
    // Blocks may be read in any order, from several threads at once, unless
    // sequential() says otherwise.
    virtual Expected<RowSpan, ReadFailure> readRows(int64_t y0, int64_t count, uint8_t* block) = 0;

    // A decoder that cannot go back: blocks must be read one at a time, in
    // row order, each starting where the last one ended, and no row twice.
    virtual bool sequential() const { return false; }
    // The rows the file supplies any byte of: every other row reads as zero
    // bytes, so a file that holds only its headers, or a few rows of the many
    // it claims, costs no more than what it holds. Every row, unless the
    // source knows better; a sequential source supplies every row or fails.
    virtual RowRange suppliedRows() const { return {0, height()}; }
    // Whether the picture has an alpha channel, or transparency, of its own.
    virtual bool hasAlpha() const { return false; }
    // Asks for 4 bytes a pixel from now on, alpha last (255 where the picture
    // has none); before the first read. False when the source cannot: then
    // WithAlpha (PictureSource.h) widens its rows.
    virtual bool deliverAlpha() { return false; }
};
