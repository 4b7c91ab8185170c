#include "stream/RowSource.h"

#include <cerrno>

BmpRowSource::BmpRowSource(BmpReader reader) : m_reader(std::move(reader)) {}

Expected<BmpRowSource, DecodeFailure> BmpRowSource::Open(const std::string& path)
{
    auto reader = BmpReader::Open(path);
    if (!reader)
        return Fail(reader.error());
    if (!reader->layout().rowsFit())
        return Fail(DecodeFailure{DecodeError::NoMemory, 0});
    if (!reader->rowsReadable())
        return Fail(DecodeFailure{DecodeError::ReadError, EINVAL});
    return BmpRowSource(std::move(*reader));
}
