#pragma once
// Why a picture file could not be read, as a value: which check refused it,
// with the system's errno or the decoder's own code and words where those say
// why. The window words it with its message boxes, the command line with
// ReadFailureText.

#include <string>

// What refused the file: opening it, the BMP reader's checks in the order it
// makes them, reading it, or the PNG decoder.
enum class DecodeError {
    CannotOpen,     // the system refused to open it (osError)
    Folder,         // a folder, not a file
    NotRegularFile, // a FIFO, a device, a socket
    FileHeader1,    // shorter than the file header
    FileHeader2,    // the file header could not be read whole
    FileHeader3,    // not "BM"
    InfoHeader1,    // shorter than both headers
    InfoHeader2,    // the info header could not be read whole
    BitCount,       // not 24 bits per pixel
    NoMemory,       // the pixel buffer does not fit in 32 bits, or cannot be had
    ReadError,      // a seek or read failed (osError)
    PngDecoder,     // the PNG decoder refused the file (decoderCode, decoderText)
    PngSixteenBit,  // 16 bits a channel: refused rather than cut to 8
    PngInterlacedTooLarge, // an interlaced picture too large to decode whole
    PngNoMemory,    // the PNG decoder's buffers could not be had
};

struct ReadFailure {
    DecodeError error = DecodeError::CannotOpen;
    int osError = 0;         // errno, for CannotOpen and ReadError
    int decoderCode = 0;     // the PNG decoder's own code, for PngDecoder
    std::string decoderText; // and its words

    static ReadFailure System(DecodeError error, int osError) { return ReadFailure{error, osError, 0, {}}; }
    static ReadFailure Of(DecodeError error) { return ReadFailure{error, 0, 0, {}}; }
};

// The message a BMP refusal shows in the window: the header checks and
// NoMemory have one; the others return null (a file that cannot be opened is
// refused silently, and a read error has its own text, FileReadErrorText).
const char* DecodeErrorMessage(DecodeError error);

// The standard report of a read or seek that failed on `path`.
std::string FileReadErrorText(const std::string& path);

// What follows the file's name when the command line reports the failure:
// the system's words for a file that cannot be opened, the BMP reader's
// message, the PNG decoder's reason; empty for a read error.
std::string ReadFailureReason(const ReadFailure& failure);

// The failure as the command line says it: "PATH: why" (the system's words
// for a file that cannot be opened, the BMP reader's message, the PNG
// decoder's reason), or FileReadErrorText for a read error.
std::string ReadFailureText(const std::string& path, const ReadFailure& failure);
