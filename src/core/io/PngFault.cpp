/*
 * Puts a PNG fault into words and wraps it as the failure that the readers return. PngRefusal() is
 * the way in for the decoder's code: it stores the fault's number beside the text that
 * PngFaultText() makes.
 */
#include "io/PngFault.h"

std::string PngFaultText(PngFault fault, const std::string& chunk)
{
    // There is no default case, so compilers that warn about unhandled enumerators can point out a
    // new fault without words. The return after the switch serves values outside the enum.
    switch (fault) {
    case PngFault::CutShort: return "the file is cut short (it ends before its IEND chunk)";
    case PngFault::BadChunkLength: return "a chunk claims a length past 2^31 - 1 bytes";
    case PngFault::BadChunkType: return "a chunk type that is not four letters";
    // BadCrc, UnknownCritical and MisplacedChunk build the chunk's name into the sentence, so
    // these need `chunk` passed; with an empty name the text has a gap.
    case PngFault::BadCrc: return "the CRC of the " + chunk + " chunk does not match its bytes";
    case PngFault::NoHeader: return "the file does not start with a 13-byte IHDR chunk";
    case PngFault::BadSize: return "a width or height of 0 or past 2^31 - 1";
    case PngFault::TooWide: return "the picture is wider than 536870911 pixels";
    case PngFault::BadFormat: return "a bit depth that the colour type does not have";
    case PngFault::BadMethod: return "an unknown compression, filter or interlace method";
    case PngFault::BadPalette: return "the palette (PLTE) is missing, misplaced, repeated or of a wrong length";
    case PngFault::BadTransparency: return "the transparency chunk (tRNS) is misplaced or of a wrong length";
    case PngFault::UnknownCritical: return "an unknown critical chunk " + chunk;
    case PngFault::NoImageData: return "no image data (IDAT) before IEND";
    case PngFault::SplitImageData: return "other chunks between the IDAT chunks";
    case PngFault::MisplacedChunk: return "a misplaced or malformed " + chunk + " chunk";
    case PngFault::DataTooShort:
        // The limit comes from deflate's longest match: 258 bytes from as little as 2 bits, which
        // is 258 * 8 / 2 = 1032 to 1.
        return "the file is too short to hold the image data of the size it claims (deflate expands at most 1032 to 1)";
    case PngFault::BadZlibHeader: return "the image data does not start with a valid zlib header";
    case PngFault::BadDeflate: return "the image data's deflate stream is corrupt";
    case PngFault::BadAdler: return "the Adler-32 checksum of the image data does not match";
    case PngFault::DataEndsEarly: return "the image data ends before the last row";
    case PngFault::NoChecksum: return "the image data ends before its Adler-32 checksum";
    case PngFault::BadFilter: return "a row filter type past 4";
    case PngFault::BadPaletteIndex: return "a pixel's palette index past the end of the palette";
    }
    return "an unknown fault";
}

// The number lets callers tell faults apart without reading the text, as takeHeadChunk() does to
// forgive a bad CRC in tRNS.
ReadFailure PngRefusal(PngFault fault, const std::string& chunk)
{
    return ReadFailure{DecodeError::PngDecoder, 0, static_cast<int>(fault), PngFaultText(fault, chunk)};
}
