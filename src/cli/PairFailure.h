#pragma once
// Why a pair of pictures could not be compared, as a value: which file, what
// kind of failure, and the facts its sentence needs. PairFailureText words
// it as the terminal and the JSON Lines say it.

#include <cstdint>
#include <string>

#include "io/ReadFailure.h"
#include "options/Options.h"
#include "stream/ComparePass.h"

class RowSource;

struct PairFailure {
    enum class Kind {
        Unreadable,      // the file could not be opened, was refused or could not be read: `read` says why
        NotAPicture,     // a picture file that is neither a PNG nor a BMP: `read` has the BMP reader's refusal
        NoRowsOrColumns, // width x height with a zero
        NoMemory,        // no memory for the comparison map
        MaskCutShort,    // the ignore mask's file ends at fileLength, before its rows end at pixelsEnd
        MaskTooSmall,    // the ignore mask, width x height, is smaller than the area areaWidth x areaHeight
        RegionOutside,   // the ignore region `region` does not lie inside the area areaWidth x areaHeight
        Refused,         // an output refused the comparison before it began: `reason` says why
    };

    Kind kind = Kind::NoMemory;
    std::string path; // the file it is about
    ReadFailure read; // for Unreadable
    int32_t width = 0;
    int32_t height = 0;
    int32_t areaWidth = 0;
    int32_t areaHeight = 0;
    int64_t pixelsEnd = 0;
    int64_t fileLength = 0;
    IgnoreRegion region; // for RegionOutside
    std::string reason;  // for Refused, a whole sentence
};

// One line, without the program's name before it.
std::string PairFailureText(const PairFailure& failure);

// A file that could not be read, as a pair's failure.
PairFailure FailureOfRead(const std::string& path, const ReadFailure& failure);
// The same for one of the two pictures, which may be a PNG or a BMP: a file
// that is neither is said to be so in words before the BMP reader's message.
PairFailure FailureOfPicture(const std::string& path, const ReadFailure& failure);
// A failed pass over `path`; `image` the source it read, null for the mask.
PairFailure FailureOfPass(const std::string& path, const PassFailure& failure, const RowSource* image);
