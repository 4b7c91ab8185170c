/*
 * Both ways of opening a BMP go through one check, which makes a row source of the reader once its
 * rows are known to fit and to be readable.
 */
#include "stream/RowSource.h"

#include <cerrno>

BmpRowSource::BmpRowSource(BmpReader reader) : m_reader(std::move(reader)) {}

Expected<BmpRowSource, DecodeFailure> BmpRowSource::Checked(Expected<BmpReader, DecodeFailure> reader)
{
    if (!reader)
        return Fail(reader.error());
    if (!reader->layout().rowsFit())
        return Fail(DecodeFailure{DecodeError::NoMemory, 0});
    // This test yields no errno, so EINVAL is given as the cause.
    if (!reader->rowsReadable())
        return Fail(DecodeFailure{DecodeError::ReadError, EINVAL});
    return BmpRowSource(std::move(*reader));
}

Expected<BmpRowSource, DecodeFailure> BmpRowSource::Open(const std::string& path)
{
    return Checked(BmpReader::Open(path));
}

Expected<BmpRowSource, DecodeFailure> BmpRowSource::Open(std::unique_ptr<InputFile> file)
{
    return Checked(BmpReader::Open(std::move(file)));
}
