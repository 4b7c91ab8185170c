#pragma once
// An image read a block of rows at a time, never whole.

#include <cstdint>
#include <string>

#include "base/Expected.h"
#include "bmp/BmpReader.h"

class RowSource {
public:
    virtual ~RowSource() = default;
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
    virtual int32_t bytesPerPixel() const = 0;
    // The bytes readRows needs for a block of `count` rows.
    virtual int64_t blockBytes(int64_t count) const = 0;
    // Rows [y0, y0 + count) of the picture (y = 0 the top row) into `block`,
    // which holds blockBytes(count) bytes: where each row starts, or an errno.
    // Blocks may be read in any order, from several threads at once, unless
    // sequential() says otherwise.
    virtual Expected<RowSpan, int> readRows(int64_t y0, int64_t count, uint8_t* block) = 0;

    // A decoder that cannot go back: blocks must be read one at a time, in
    // row order, each starting where the last one ended, and no row twice.
    virtual bool sequential() const { return false; }
    // Whether the picture has an alpha channel, or transparency, of its own.
    virtual bool hasAlpha() const { return false; }
    // Asks for 4 bytes a pixel from now on, alpha last (255 where the picture
    // has none); before the first read. False when the source cannot: then
    // WithAlpha (PictureSource.h) widens its rows.
    virtual bool deliverAlpha() { return false; }
    // What a readRows error means, to follow the file's name; empty for an
    // errno, which the caller words itself.
    virtual std::string readFailureText(int /*error*/) const { return {}; }
};

// A BMP file as a row source: each block is one positioned read of its rows'
// stored span.
class BmpRowSource final : public RowSource {
public:
    // Opens `path` with the reader's checks in the reader's order, then
    // refuses what reading it row by row cannot do: rows or a row count that
    // do not fit 32 bits, or a negative width (NoMemory, as a whole-image
    // load refuses them), and rows that cannot be read (ReadError). A
    // picture larger than a whole-image buffer may hold is read all the same.
    static Expected<BmpRowSource, DecodeFailure> Open(const std::string& path);
    // The same for a file already open.
    static Expected<BmpRowSource, DecodeFailure> Open(std::unique_ptr<InputFile> file);

    int32_t width() const override { return m_reader.layout().width; }
    int32_t height() const override { return static_cast<int32_t>(m_reader.layout().rows); }
    int32_t bytesPerPixel() const override { return 3; }
    int64_t blockBytes(int64_t count) const override { return count * m_reader.layout().lineBytes; }
    Expected<RowSpan, int> readRows(int64_t y0, int64_t count, uint8_t* block) override
    {
        return m_reader.ReadRows(y0, count, block);
    }

    // The file's length, and the length that would hold every row whole; a
    // file shorter than that reads as zeros where it ends.
    int64_t fileLength() const { return m_reader.fileLength(); }
    int64_t pixelsEnd() const { return m_reader.layout().pixelsEnd(); }

private:
    explicit BmpRowSource(BmpReader reader);
    // Refuses what reading row by row cannot do.
    static Expected<BmpRowSource, DecodeFailure> Checked(Expected<BmpReader, DecodeFailure> reader);

    BmpReader m_reader;
};
