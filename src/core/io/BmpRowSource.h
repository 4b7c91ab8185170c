#pragma once
// A BMP file read a block of rows at a time.

#include <cstdint>
#include <memory>
#include <string>

#include "base/Expected.h"
#include "io/BmpReader.h"
#include "io/RowSource.h"

// A BMP file as a row source: each block is one positioned read of its rows'
// stored span.
class BmpRowSource final : public RowSource {
public:
    // Opens `path` with the reader's checks in the reader's order, then
    // refuses what reading it row by row cannot do: rows or a row count that
    // do not fit 32 bits, or a negative width (NoMemory, as a whole-image
    // load refuses them), and rows that cannot be read (ReadError). A
    // picture larger than a whole-image buffer may hold is read all the same.
    static Expected<BmpRowSource, ReadFailure> Open(const std::string& path, FileOpener& opener);
    // The same for a file already open.
    static Expected<BmpRowSource, ReadFailure> Open(std::unique_ptr<InputFile> file);

    int32_t width() const override { return m_reader.layout().width; }
    int32_t height() const override { return static_cast<int32_t>(m_reader.layout().rows); }
    int32_t bytesPerPixel() const override { return 3; }
    int64_t blockBytes(int64_t count) const override { return count * m_reader.layout().lineBytes; }
    Expected<RowSpan, ReadFailure> readRows(int64_t y0, int64_t count, uint8_t* block) override
    {
        return m_reader.ReadRows(y0, count, block);
    }
    // The rows that start before the end of the file: the bottom ones of a
    // bottom-up file, the top ones of a top-down file.
    RowRange suppliedRows() const override;

    // The file's length, and the length that would hold every row whole; a
    // file shorter than that reads as zeros where it ends.
    int64_t fileLength() const { return m_reader.fileLength(); }
    int64_t pixelsEnd() const { return m_reader.layout().pixelsEnd(); }

private:
    explicit BmpRowSource(BmpReader reader);
    // Refuses what reading row by row cannot do.
    static Expected<BmpRowSource, ReadFailure> Checked(Expected<BmpReader, ReadFailure> reader);

    BmpReader m_reader;
};
