/*
 * Adapts BmpReader to the row source interface. Both Open overloads pass their result through
 * Checked, so an object exists only if its layout suits row-by-row reading.
 */
#include "io/BmpRowSource.h"

#include <cerrno>

BmpRowSource::BmpRowSource(BmpReader reader) : m_reader(std::move(reader)) {}

Expected<BmpRowSource, ReadFailure> BmpRowSource::Checked(Expected<BmpReader, ReadFailure> reader)
{
    if (!reader)
        return Fail(reader.error());
    // This has to hold before construction, because height() narrows the 64-bit row count to 32
    // bits.
    if (!reader->layout().rowsFit())
        return Fail(ReadFailure::Of(DecodeError::NoMemory));
    if (!reader->rowsReadable())
        return Fail(ReadFailure::System(DecodeError::ReadError, EINVAL));
    return BmpRowSource(std::move(*reader));
}

Expected<BmpRowSource, ReadFailure> BmpRowSource::Open(const std::string& path, FileOpener& opener)
{
    return Checked(BmpReader::Open(path, opener));
}

Expected<BmpRowSource, ReadFailure> BmpRowSource::Open(std::unique_ptr<InputFile> file)
{
    return Checked(BmpReader::Open(std::move(file)));
}

RowRange BmpRowSource::suppliedRows() const
{
    const BmpLayout& layout = m_reader.layout();
    const int64_t stored = layout.storedRowsBefore(m_reader.fileLength());
    // With 10 rows of which 3 are stored, bottom-up yields rows 7 to 10 and top-down 0 to 3, the
    // end being exclusive.
    return layout.bottomUp() ? RowRange{layout.rows - stored, layout.rows} : RowRange{0, stored};
}
