/*
 * Turns an open file into a BMP reader: Open decodes the two headers in file order, BmpLayout::Of
 * derives row sizes and positions from them, and ReadPicture or ReadRows then fetches pixels. The
 * layout is computed without judging its values, so callers test fits or rowsFit, and
 * rowsReadable, before reading rows. ReadPicture moves the file's shared position, whereas
 * ReadRows passes its own position and leaves that one alone. The length taken in Open decides
 * which rows are requested at all.
 */
#include "io/BmpReader.h"

#include <cerrno>
#include <cstring>
#include <limits>

namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

} // namespace

BmpLayout BmpLayout::Of(const BmpHeaders& headers)
{
    BmpLayout layout;
    layout.width = headers.info.biWidth;
    layout.heightField = headers.info.biHeight;
    // Widened before the sign is flipped: a height of -2147483648 has no positive 32-bit
    // counterpart, but becomes 2147483648 rows here.
    layout.rows = int64_t{layout.heightField} < 0 ? -int64_t{layout.heightField} : int64_t{layout.heightField};
    layout.dataOffset = static_cast<int32_t>(headers.file.bfOffBits);
    layout.rowBytes = 3 * int64_t{layout.width};
    // Width 5 gives 15 pixel bytes and (15 / 4) * 4 + 4 = 16 stored; width 4 gives 12, which stays
    // 12.
    layout.lineBytes = layout.rowBytes % 4 == 0 ? layout.rowBytes : (layout.rowBytes / 4) * 4 + 4;
    return layout;
}

bool BmpLayout::rowsFit() const
{
    // A negative width shows up here as negative rowBytes and is refused; a width of 0 passes.
    return rowBytes >= 0 && rowBytes <= kInt32Max && rows <= kInt32Max;
}

bool BmpLayout::fits() const
{
    // Each factor is checked before the product is formed: two factors just
    // under 2^33 and 2^31 would overflow even 64 bits.
    return rowsFit() && rowBytes * rows <= kInt32Max;
}

int64_t BmpLayout::storedRowsBefore(int64_t length) const
{
    // Positive rowBytes also means positive lineBytes, so the division below cannot be by zero.
    if (rowBytes <= 0 || length <= dataOffset)
        return 0;
    // Rounds up so that a partly present row counts. With dataOffset 54, lineBytes 16 and length
    // 71, (17 + 15) / 16 = 2: row 1 starts at 70, the last byte of the file.
    const int64_t startingBefore = (length - dataOffset + lineBytes - 1) / lineBytes;
    return startingBefore < rows ? startingBefore : rows;
}

BmpReader::BmpReader(std::unique_ptr<InputFile> file, const BmpLayout& layout, int64_t length)
    : m_file(std::move(file)), m_layout(layout), m_length(length)
{
}

Expected<BmpReader, ReadFailure> BmpReader::Open(const std::string& path, FileOpener& opener, BmpHeaders* headersOut)
{
    auto opened = opener.open(path);
    if (!opened)
        return Fail(opened.error());
    return Open(std::move(*opened), headersOut);
}

Expected<BmpReader, ReadFailure> BmpReader::Open(std::unique_ptr<InputFile> file, BmpHeaders* headersOut)
{
    BmpHeaders local;
    BmpHeaders& headers = headersOut != nullptr ? *headersOut : local;
    // The file layer reports failure as a negated errno, so the sign is turned back here; refusals
    // with no system error carry 0.
    const auto refuse = [](DecodeError error, int64_t result = 0) {
        return Fail(ReadFailure::System(error, result < 0 ? static_cast<int>(-result) : 0));
    };

    const int64_t length = file->length();
    if (length < kFileHeaderBytes)
        return refuse(DecodeError::FileHeader1);
    uint8_t fileHeader[kFileHeaderBytes] = {};
    const int64_t fileHeaderRead = file->read(fileHeader, kFileHeaderBytes);
    if (fileHeaderRead < 0)
        return refuse(DecodeError::ReadError, fileHeaderRead);
    if (fileHeaderRead < kFileHeaderBytes)
        return refuse(DecodeError::FileHeader2);
    // Stored before the type test, so a caller that passed headersOut still sees the header of a
    // file refused by it.
    headers.file = DecodeFileHeader(fileHeader);
    headers.fileRead = true;
    if (headers.file.bfType != kBmpType)
        return refuse(DecodeError::FileHeader3);

    if (length - kFileHeaderBytes < kInfoHeaderBytes)
        return refuse(DecodeError::InfoHeader1);
    uint8_t infoHeader[kInfoHeaderBytes] = {};
    const int64_t infoHeaderRead = file->read(infoHeader, kInfoHeaderBytes);
    if (infoHeaderRead < 0)
        return refuse(DecodeError::ReadError, infoHeaderRead);
    if (infoHeaderRead < kInfoHeaderBytes)
        return refuse(DecodeError::InfoHeader2);
    headers.info = DecodeInfoHeader(infoHeader);
    headers.infoRead = true;
    if (headers.info.biBitCount != 24)
        return refuse(DecodeError::BitCount);

    return BmpReader(std::move(file), BmpLayout::Of(headers), length);
}

Expected<void, ReadFailure> BmpReader::ReadPicture(uint8_t* buffer)
{
    const BmpLayout& l = m_layout;
    // Only stored rows 0 .. storedEnd - 1 start before the end of the file. The
    // others would read nothing: they stay zero, as the fresh buffer holds
    // them, without a seek or a read, so a tiny file claiming millions of
    // rows loads at once.
    const int64_t storedEnd = l.storedRowsBefore(m_length);
    // In a bottom-up file the stored rows that exist are the picture's last ones: with 10 rows and
    // storedEnd 3, picture rows 7 to 9 are read.
    const int64_t firstRow = l.bottomUp() ? l.rows - storedEnd : 0;
    const int64_t endRow = l.bottomUp() ? l.rows : storedEnd;
    for (int64_t y = firstRow; y < endRow; ++y) {
        // A short read (a file that ends inside the row) is no error.
        if (!m_file->seek(l.position(y)))
            return Fail(ReadFailure::System(DecodeError::ReadError, EINVAL));
        const int64_t got = m_file->read(buffer + y * l.rowBytes, l.rowBytes);
        if (got < 0)
            return Fail(ReadFailure::System(DecodeError::ReadError, static_cast<int>(-got)));
    }
    return {};
}

bool BmpReader::rowsReadable() const
{
    // A negative offset does no harm when no row would be read, as in a picture of zero width or
    // height.
    return m_layout.dataOffset >= 0 || m_layout.storedRowsBefore(m_length) == 0;
}

Expected<RowSpan, ReadFailure> BmpReader::ReadRows(int64_t y0, int64_t count, uint8_t* block)
{
    const BmpLayout& l = m_layout;
    // The block's last picture row is stored first when bottom-up: for 10 rows, y0 2 and count 3,
    // stored rows 7 to 5 are needed, so the read starts at 5.
    const int64_t lowStored = l.bottomUp() ? l.storedRow(y0 + count - 1) : y0;
    // The last row's fill bytes are left out, so a file ending right after its final pixel still
    // supplies the whole span.
    const int64_t span = (count - 1) * l.lineBytes + l.rowBytes;
    const int64_t start = int64_t{l.dataOffset} + lowStored * l.lineBytes;
    int64_t got = 0;
    if (start < m_length && span > 0) {
        if (start < 0)
            return Fail(ReadFailure::System(DecodeError::ReadError, EINVAL));
        got = m_file->readAt(start, block, span < m_length - start ? span : m_length - start);
        if (got < 0)
            return Fail(ReadFailure::System(DecodeError::ReadError, static_cast<int>(-got)));
    }
    // The block may hold bytes from earlier use, so whatever the file did not deliver is cleared.
    if (got < span)
        std::memset(block + got, 0, static_cast<std::size_t>(span - got));
    // Rows stay in stored order; the span starts at the last one and steps backwards, giving the
    // caller top-down rows without a copy.
    if (l.bottomUp())
        return RowSpan{block + (count - 1) * l.lineBytes, -l.lineBytes};
    return RowSpan{block, l.lineBytes};
}
