/*
 * Turns a ReadFailure into words for the command line. ReadFailureText gives a read error the
 * whole text from FileReadErrorText; any other failure becomes the path, a colon and
 * ReadFailureReason, which falls back on DecodeErrorMessage for the header checks and NoMemory.
 */
#include "io/ReadFailure.h"

#include <cstring>
#include <string_view>

#include "base/Messages.h"
#include "io/PngRowSource.h"

std::string ReadFailureReason(const ReadFailure& failure)
{
    switch (failure.error) {
    case DecodeError::CannotOpen: return std::strerror(failure.osError);
    case DecodeError::Folder: return "is a folder, not a file";
    case DecodeError::NotRegularFile: return "is not a regular file";
    case DecodeError::ReadError: return {};
    case DecodeError::PngDecoder: return "PNG decoder: " + failure.decoderText;
    case DecodeError::PngSixteenBit:
        return "a PNG with 16 bits a channel; only 8-bit PNGs are compared (no depth is dropped silently)";
    case DecodeError::PngInterlacedTooLarge:
        return "the interlaced PNG is too large to decode whole (at most " + std::to_string(kMaxInterlacedBytes >> 20) +
               " MiB of pixels)";
    case DecodeError::PngNoMemory: return "there is no memory to decode this PNG";
    // The cases above take every error for which DecodeErrorMessage returns null, because a
    // std::string must not be built from null; a new DecodeError needs a case here or a message
    // there.
    default: return DecodeErrorMessage(failure.error);
    }
}

const char* DecodeErrorMessage(DecodeError error)
{
    switch (error) {
    case DecodeError::FileHeader1: return msg::kFileHeader1;
    case DecodeError::FileHeader2: return msg::kFileHeader2;
    case DecodeError::FileHeader3: return msg::kFileHeader3;
    case DecodeError::InfoHeader1: return msg::kInfoHeader1;
    case DecodeError::InfoHeader2: return msg::kInfoHeader2;
    case DecodeError::BitCount: return msg::kInfoHeaderBitCount;
    case DecodeError::NoMemory: return msg::kOutOfMemory;
    default: return nullptr;
    }
}

std::string FileReadErrorText(const std::string& path)
{
    const std::string_view text = msg::kFileReadError;
    // The message must hold %1: without it find gives npos, and at + 2 wraps round to 1.
    const std::size_t at = text.find("%1");
    return std::string(text.substr(0, at)) + path + std::string(text.substr(at + 2));
}

std::string ReadFailureText(const std::string& path, const ReadFailure& failure)
{
    if (failure.error == DecodeError::ReadError)
        return FileReadErrorText(path);
    return path + ": " + ReadFailureReason(failure);
}
