#pragma once
// The BMP reader as a library: an uncompressed 24-bit BMP file, bottom-up or
// top-down, checked header by header in a fixed order, then read row by row.
// It keeps no globals and shows nothing: a refusal comes back as a value,
// and the caller decides what to tell the user.

#include <cstdint>
#include <memory>
#include <string>

#include "base/Expected.h"
#include "io/BmpHeaders.h"
#include "io/InputFile.h"
#include "io/ReadFailure.h"
#include "io/RowSpan.h"

// The two headers as far as they were read.
struct BmpHeaders {
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    bool fileRead = false; // the file header arrived whole
    bool infoRead = false; // so did the info header
};

// Where the picture's rows lie in the file. Sizes are 64-bit: a row length of
// 3 * width raised to a multiple of 4, and the magnitude of a height of
// -2^31, need 33 bits.
struct BmpLayout {
    int32_t width = 0;       // biWidth
    int32_t heightField = 0; // biHeight with its sign: positive rows are stored bottom-up
    int64_t rows = 0;        // |biHeight|
    int32_t dataOffset = 0;  // bfOffBits, taken as signed
    int64_t lineBytes = 0;   // a stored row: 3 * width raised to the next multiple of 4
    int64_t rowBytes = 0;    // the pixels of a row: 3 * width

    static BmpLayout Of(const BmpHeaders& headers);

    // Whether the row length, the row count and the buffer size all fit a
    // signed 32-bit value: the window holds a picture in one buffer and
    // refuses one that does not fit for memory.
    bool fits() const;
    // Whether the row length and the row count fit a signed 32-bit value:
    // what reading a picture row by row needs, whatever the whole's size.
    bool rowsFit() const;
    // rowBytes * rows; meaningful when fits().
    int64_t bufferBytes() const { return rowBytes * rows; }
    bool bottomUp() const { return heightField > 0; }
    // The stored row that holds picture row y (0 = top row of the picture).
    int64_t storedRow(int64_t y) const { return bottomUp() ? rows - 1 - y : y; }
    // The file position of picture row y.
    int64_t position(int64_t y) const { return int64_t{dataOffset} + storedRow(y) * lineBytes; }
    // How many stored rows, from the first, start before the end of a file
    // of `length` bytes; the others supply nothing. Rows of 0 bytes supply
    // nothing either.
    int64_t storedRowsBefore(int64_t length) const;
    // The file length that holds every row's pixels whole: the end of the
    // last stored row's pixels (its fill bytes are never read).
    int64_t pixelsEnd() const { return rows > 0 ? int64_t{dataOffset} + (rows - 1) * lineBytes + rowBytes : 0; }
};

class BmpReader {
public:
    // Opens `path` through `opener` and makes the header tests in order.
    // `headers`, when given, receives the headers as far as they were read,
    // also when a test fails.
    static Expected<BmpReader, ReadFailure> Open(const std::string& path, FileOpener& opener,
                                                 BmpHeaders* headers = nullptr);
    // The same for a file already open, read from its beginning.
    static Expected<BmpReader, ReadFailure> Open(std::unique_ptr<InputFile> file, BmpHeaders* headers = nullptr);

    const BmpLayout& layout() const { return m_layout; }
    int64_t fileLength() const { return m_length; }

    // Every row of the picture into `buffer` (rows top-down, rowBytes apart,
    // no fill), which must hold bufferBytes() zero bytes: one seek and one
    // read per row that starts before the end of the file, from the top row
    // down. A row the file cuts short keeps its zeros where nothing arrived;
    // rows past the end are not touched. A seek or read that fails is a
    // ReadError with its errno.
    Expected<void, ReadFailure> ReadPicture(uint8_t* buffer);

    // Picture rows [y0, y0 + count) in one positioned read of their stored
    // span into `block`, which must hold count * lineBytes bytes. Bytes the
    // file does not supply read as zero. Safe from several threads at once.
    Expected<RowSpan, ReadFailure> ReadRows(int64_t y0, int64_t count, uint8_t* block);

    // The layout's rows can be read: false for a picture whose rows would
    // start before the beginning of the file (a negative data offset).
    bool rowsReadable() const;

private:
    BmpReader(std::unique_ptr<InputFile> file, const BmpLayout& layout, int64_t length);

    std::unique_ptr<InputFile> m_file;
    BmpLayout m_layout;
    int64_t m_length = 0;
};
