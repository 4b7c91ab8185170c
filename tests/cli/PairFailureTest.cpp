// Each kind of failure of a pair, worded as the terminal and the JSON Lines
// say it.

#include <gtest/gtest.h>

#include <cerrno>

#include "PairFailure.h"

namespace {

// Sets what the cases have in common; a case that needs sizes or byte counts fills them in itself,
// and the other fields keep their defaults.
PairFailure failure(PairFailure::Kind kind)
{
    PairFailure f;
    f.kind = kind;
    f.path = "dir/p.png";
    return f;
}

// What a read failure's sentence says is the library's (io/ReadFailure);
// here, that a pair's failure carries it with the path.
PairFailure unreadable(DecodeError error, int osError = 0, std::string decoderText = {})
{
    // osError matters where the system refused, as with ENOENT below; the cases the decoder finds
    // by itself leave it at 0.
    PairFailure f = failure(PairFailure::Kind::Unreadable);
    f.read = ReadFailure{error, osError, 0, std::move(decoderText)};
    return f;
}

TEST(PairFailureTest, EveryKindHasItsSentence)
{
    using Kind = PairFailure::Kind;
    // The height is left alone, and the expected sentence shows it as 0.
    PairFailure empty = failure(Kind::NoRowsOrColumns);
    empty.width = 4;
    PairFailure cut = failure(Kind::MaskCutShort);
    cut.pixelsEnd = 150;
    cut.fileLength = 100;
    PairFailure small = failure(Kind::MaskTooSmall);
    // Four different numbers, so that a sentence with width and height, or mask and area,
    // exchanged would not match.
    small.width = 2;
    small.height = 3;
    small.areaWidth = 5;
    small.areaHeight = 4;
    // Texts written out pin the wording. Those built with DecodeErrorMessage or FileReadErrorText
    // pin that the pair's sentence agrees with the library's, with the path in front where the
    // library gives the message alone.
    const struct {
        PairFailure failure;
        std::string text;
    } cases[] = {
        {unreadable(DecodeError::CannotOpen, ENOENT), "dir/p.png: No such file or directory"},
        {unreadable(DecodeError::Folder), "dir/p.png: is a folder, not a file"},
        {unreadable(DecodeError::NotRegularFile), "dir/p.png: is not a regular file"},
        {unreadable(DecodeError::FileHeader3), std::string("dir/p.png: ") + DecodeErrorMessage(DecodeError::FileHeader3)},
        {unreadable(DecodeError::NoMemory), std::string("dir/p.png: ") + DecodeErrorMessage(DecodeError::NoMemory)},
        {unreadable(DecodeError::ReadError, EIO), FileReadErrorText("dir/p.png")},
        {unreadable(DecodeError::PngDecoder, 0, "end of stream"), "dir/p.png: PNG decoder: end of stream"},
        {unreadable(DecodeError::PngNoMemory), "dir/p.png: there is no memory to decode this PNG"},
        {empty, "cannot compare: dir/p.png has no rows or columns (width 4, height 0)"},
        {failure(Kind::NoMemory), "cannot compare: there is no memory for the comparison map"},
        {cut, "dir/p.png: is cut short: its pixel rows end at byte 150, the file has 100 bytes"},
        {small, "cannot compare: the ignore mask dir/p.png is 2 x 3, smaller than the compared area 5 x 4"},
    };
    // EXPECT rather than ASSERT, so one wrong sentence does not hide the others.
    for (const auto& c : cases)
        EXPECT_EQ(PairFailureText(c.failure), c.text);
}

// Here the failure is built from a file name and a pass or read failure, not by hand. A read error
// has to come out as FileReadErrorText words it, and a failed open with the system's own text for
// EACCES.
TEST(PairFailureTest, AFailedPassNamesItsFile)
{
    PassFailure read = PassFailure::Read(2, ReadFailure::System(DecodeError::ReadError, EIO));
    EXPECT_EQ(PairFailureText(FailureOfPass("x.bmp", read, nullptr)), FileReadErrorText("x.bmp"));
    EXPECT_EQ(PairFailureText(FailureOfRead("x.bmp", ReadFailure::System(DecodeError::CannotOpen, EACCES))),
              "x.bmp: Permission denied");
}

} // namespace
