#pragma once
// Why the PNG decoder refused a file, as a value, and its words: what follows
// "PNG decoder: " after the file's name.

#include <string>

#include "io/ReadFailure.h"

enum class PngFault {
    CutShort = 1,        // the file ends inside a chunk, or before IEND
    BadChunkLength,      // a chunk claims more than 2^31 - 1 bytes
    BadChunkType,        // a chunk type that is not four letters
    BadCrc,              // a critical chunk's CRC does not match its bytes
    NoHeader,            // the first chunk is not a 13-byte IHDR
    BadSize,             // a width or height of 0, or past 2^31 - 1
    TooWide,             // wider than the engine's rows can be
    BadFormat,           // a bit depth the colour type does not have
    BadMethod,           // compression, filter or interlace method unknown
    BadPalette,          // PLTE missing, misplaced, repeated or of a wrong length
    BadTransparency,     // tRNS misplaced or of a wrong length
    UnknownCritical,     // a critical chunk this decoder does not know
    NoImageData,         // no IDAT before IEND
    SplitImageData,      // IDAT chunks with other chunks between them
    MisplacedChunk,      // a chunk where it may not be (a second IHDR, a PLTE after the image data), an IEND with data
    DataTooShort,        // the file cannot hold the image data its size needs
    BadZlibHeader,       // the image data does not start as a zlib stream
    BadDeflate,          // the deflate data is corrupt
    BadAdler,            // the image data's Adler-32 does not match
    DataEndsEarly,       // the image data ends before the last row
    NoChecksum,          // the image data ends before its Adler-32
    BadFilter,           // a row's filter type is not 0 to 4
    BadPaletteIndex,     // a pixel's palette index past the palette's end
};

// The words for `fault`; `chunk` names the chunk where it helps (BadCrc,
// UnknownCritical).
std::string PngFaultText(PngFault fault, const std::string& chunk = {});

// The refusal as the row source gives it: DecodeError::PngDecoder with the
// fault as its code and its words.
ReadFailure PngRefusal(PngFault fault, const std::string& chunk = {});
