/*
 * Builds PairFailure values and turns them into one-line sentences. The FailureOf functions copy
 * facts out of a reader's or a pass's failure into a PairFailure, and PairFailureText later picks
 * the sentence by kind. Each kind uses only some of the fields, so whoever sets a kind must also
 * fill the fields its sentence prints; the others keep their defaults.
 */
#include "PairFailure.h"

#include "io/RowSource.h"

std::string PairFailureText(const PairFailure& f)
{
    using Kind = PairFailure::Kind;
    // There is no default label, so a compiler that checks enum switches can point out a kind
    // without a sentence. The empty string below is reached only by a value outside the
    // enumerators.
    switch (f.kind) {
    case Kind::Unreadable: return ReadFailureText(f.path, f.read);
    case Kind::NotAPicture: return f.path + ": neither a PNG nor a BMP file: " + ReadFailureReason(f.read);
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
    case Kind::RegionOutside:
        // A region at 10,20 of 300 x 40 in a 200 x 100 area reads "the ignore region 10,20,300,40
        // does not lie inside the compared area 200 x 100".
        return "cannot compare: the ignore region " + std::to_string(f.region.x) + "," + std::to_string(f.region.y) +
               "," + std::to_string(f.region.width) + "," + std::to_string(f.region.height) +
               " does not lie inside the compared area " + std::to_string(f.areaWidth) + " x " +
               std::to_string(f.areaHeight);
    case Kind::Refused: return f.reason;
    }
    return {};
}

PairFailure FailureOfRead(const std::string& path, const ReadFailure& failure)
{
    PairFailure f;
    f.kind = PairFailure::Kind::Unreadable;
    f.path = path;
    f.read = failure;
    return f;
}

PairFailure FailureOfPicture(const std::string& path, const ReadFailure& failure)
{
    // Starts as Unreadable with the failure stored; a change of kind keeps `read`, whose reason
    // the NotAPicture sentence still prints.
    PairFailure f = FailureOfRead(path, failure);
    // Not the PNG signature (or it would have gone to the PNG decoder), and
    // not "BM".
    if (failure.error == DecodeError::FileHeader3)
        f.kind = PairFailure::Kind::NotAPicture;
    return f;
}

PairFailure FailureOfPass(const std::string& path, const PassFailure& failure, const RowSource* image)
{
    // The kind starts as NoMemory, so a new PassFailure kind needs its own case or it is reported
    // as that.
    PairFailure f;
    f.path = path;
    switch (failure.kind) {
    case PassFailure::Kind::ReadError: return FailureOfRead(path, failure.read);
    case PassFailure::Kind::NoRowsOrColumns:
        f.kind = PairFailure::Kind::NoRowsOrColumns;
        // `image` must not be null for this kind, since the size comes from it.
        f.width = image->width();
        f.height = image->height();
        break;
    case PassFailure::Kind::NoMemory: f.kind = PairFailure::Kind::NoMemory; break;
    case PassFailure::Kind::MaskTooSmall: f.kind = PairFailure::Kind::MaskTooSmall; break;
    case PassFailure::Kind::Refused:
        f.kind = PairFailure::Kind::Refused;
        f.reason = failure.reason;
        break;
    }
    return f;
}
