#include "PairFailure.h"

#include <cstring>

#include "stream/RowSource.h"

std::string PairFailureText(const PairFailure& f)
{
    using Kind = PairFailure::Kind;
    switch (f.kind) {
    case Kind::CannotOpen: return f.path + ": " + std::strerror(f.osError);
    case Kind::Folder: return f.path + ": is a folder, not a file";
    case Kind::NotRegularFile: return f.path + ": is not a regular file";
    case Kind::ReaderRefusal: return f.path + ": " + DecodeErrorMessage(f.readerError);
    case Kind::ReadError: return f.reason.empty() ? FileReadErrorText(f.path) : f.path + ": " + f.reason;
    case Kind::DecoderRefusal: return f.path + ": " + f.reason;
    case Kind::NoRowsOrColumns:
        return "cannot compare: " + f.path + " has no rows or columns (width " + std::to_string(f.width) +
               ", height " + std::to_string(f.height) + ")";
    case Kind::NoMemory: return "cannot compare: there is no memory for the comparison map";
    case Kind::MaskCutShort:
        return f.path + ": is cut short: its pixel rows end at byte " + std::to_string(f.pixelsEnd) +
               ", the file has " + std::to_string(f.fileLength) + " bytes";
    case Kind::MaskTooSmall:
        return "cannot compare: the ignore mask " + f.path + " is " + std::to_string(f.width) + " x " +
               std::to_string(f.height) + ", smaller than the compared area " + std::to_string(f.areaWidth) +
               " x " + std::to_string(f.areaHeight);
    }
    return {};
}

PairFailure FailureOfReader(const std::string& path, const DecodeFailure& failure)
{
    PairFailure f;
    f.path = path;
    f.osError = failure.osError;
    switch (failure.error) {
    case DecodeError::CannotOpen: f.kind = PairFailure::Kind::CannotOpen; break;
    case DecodeError::Folder: f.kind = PairFailure::Kind::Folder; break;
    case DecodeError::NotRegularFile: f.kind = PairFailure::Kind::NotRegularFile; break;
    case DecodeError::ReadError: f.kind = PairFailure::Kind::ReadError; break;
    default:
        f.kind = PairFailure::Kind::ReaderRefusal;
        f.readerError = failure.error;
        break;
    }
    return f;
}

PairFailure FailureOfPicture(const std::string& path, const PictureFailure& failure)
{
    if (failure.reason.empty())
        return FailureOfReader(path, failure.decode);
    PairFailure f;
    f.kind = PairFailure::Kind::DecoderRefusal;
    f.path = path;
    f.reason = failure.reason;
    return f;
}

PairFailure FailureOfPass(const std::string& path, const PassFailure& failure, const RowSource* image)
{
    PairFailure f;
    f.path = path;
    switch (failure.kind) {
    case PassFailure::Kind::ReadError:
        f.kind = PairFailure::Kind::ReadError;
        f.osError = failure.osError;
        if (image != nullptr)
            f.reason = image->readFailureText(failure.osError);
        break;
    case PassFailure::Kind::NoRowsOrColumns:
        f.kind = PairFailure::Kind::NoRowsOrColumns;
        f.width = image->width();
        f.height = image->height();
        break;
    case PassFailure::Kind::NoMemory: f.kind = PairFailure::Kind::NoMemory; break;
    case PassFailure::Kind::MaskTooSmall: f.kind = PairFailure::Kind::MaskTooSmall; break;
    }
    return f;
}
