#pragma once
// Why a pair of pictures could not be compared, as a value: which file, what
// kind of failure, and the facts its sentence needs. PairFailureText words
// it as the terminal and the JSON Lines say it; every wording of the core's
// failures for ortlan-compare lives in PairFailure.cpp.

#include <cstdint>
#include <string>

#include "bmp/BmpReader.h"
#include "stream/ComparePass.h"
#include "stream/PictureSource.h"

class RowSource;

struct PairFailure {
    enum class Kind {
        CannotOpen,      // the file could not be opened (osError)
        Folder,          // the path names a folder
        NotRegularFile,  // a device, a FIFO, a socket
        ReaderRefusal,   // the BMP reader refused the file (readerError)
        ReadError,       // a read failed (osError; `reason` the decoder's text, if it has one)
        DecoderRefusal,  // the PNG decoder refused the file (`reason`)
        NoRowsOrColumns, // width x height with a zero
        NoMemory,        // no memory for the comparison map
        MaskCutShort,    // the ignore mask's file ends at fileLength, before its rows end at pixelsEnd
        MaskTooSmall,    // the ignore mask, width x height, is smaller than the area areaWidth x areaHeight
    };

    Kind kind = Kind::NoMemory;
    std::string path; // the file it is about
    int osError = 0;
    DecodeError readerError = DecodeError::CannotOpen;
    std::string reason;
    int32_t width = 0;
    int32_t height = 0;
    int32_t areaWidth = 0;
    int32_t areaHeight = 0;
    int64_t pixelsEnd = 0;
    int64_t fileLength = 0;
};

// One line, without the program's name before it.
std::string PairFailureText(const PairFailure& failure);

// The core's failures as a pair's.
PairFailure FailureOfPicture(const std::string& path, const PictureFailure& failure);
PairFailure FailureOfReader(const std::string& path, const DecodeFailure& failure);
// A failed pass over `path`; `image` the source it read, null for the mask.
PairFailure FailureOfPass(const std::string& path, const PassFailure& failure, const RowSource* image);
