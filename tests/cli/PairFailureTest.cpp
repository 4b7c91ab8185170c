// Each kind of failure of a pair, worded as the terminal and the JSON Lines
// say it.

#include <gtest/gtest.h>

#include <cerrno>

#include "PairFailure.h"

namespace {

PairFailure failure(PairFailure::Kind kind)
{
    PairFailure f;
    f.kind = kind;
    f.path = "dir/p.png";
    return f;
}

TEST(PairFailureTest, EveryKindHasItsSentence)
{
    using Kind = PairFailure::Kind;
    PairFailure open = failure(Kind::CannotOpen);
    open.osError = ENOENT;
    PairFailure reader = failure(Kind::ReaderRefusal);
    reader.readerError = DecodeError::FileHeader3;
    PairFailure readWithReason = failure(Kind::ReadError);
    readWithReason.reason = "PNG decoder: end of stream";
    PairFailure decoder = failure(Kind::DecoderRefusal);
    decoder.reason = "PNG decoder: 16-bit PNG files are not supported";
    PairFailure empty = failure(Kind::NoRowsOrColumns);
    empty.width = 4;
    PairFailure cut = failure(Kind::MaskCutShort);
    cut.pixelsEnd = 150;
    cut.fileLength = 100;
    PairFailure small = failure(Kind::MaskTooSmall);
    small.width = 2;
    small.height = 3;
    small.areaWidth = 5;
    small.areaHeight = 4;
    const struct {
        PairFailure failure;
        std::string text;
    } cases[] = {
        {open, "dir/p.png: No such file or directory"},
        {failure(Kind::Folder), "dir/p.png: is a folder, not a file"},
        {failure(Kind::NotRegularFile), "dir/p.png: is not a regular file"},
        {reader, std::string("dir/p.png: ") + DecodeErrorMessage(DecodeError::FileHeader3)},
        {failure(Kind::ReadError), FileReadErrorText("dir/p.png")},
        {readWithReason, "dir/p.png: PNG decoder: end of stream"},
        {decoder, "dir/p.png: PNG decoder: 16-bit PNG files are not supported"},
        {empty, "cannot compare: dir/p.png has no rows or columns (width 4, height 0)"},
        {failure(Kind::NoMemory), "cannot compare: there is no memory for the comparison map"},
        {cut, "dir/p.png: is cut short: its pixel rows end at byte 150, the file has 100 bytes"},
        {small, "cannot compare: the ignore mask dir/p.png is 2 x 3, smaller than the compared area 5 x 4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PairFailureText(c.failure), c.text);
}

TEST(PairFailureTest, TheReadersRefusalsBecomeTheirKinds)
{
    const struct {
        DecodeError error;
        PairFailure::Kind kind;
    } cases[] = {
        {DecodeError::CannotOpen, PairFailure::Kind::CannotOpen},
        {DecodeError::Folder, PairFailure::Kind::Folder},
        {DecodeError::NotRegularFile, PairFailure::Kind::NotRegularFile},
        {DecodeError::ReadError, PairFailure::Kind::ReadError},
        {DecodeError::InfoHeader1, PairFailure::Kind::ReaderRefusal},
        {DecodeError::NoMemory, PairFailure::Kind::ReaderRefusal},
    };
    for (const auto& c : cases) {
        const PairFailure f = FailureOfReader("x.bmp", DecodeFailure{c.error, EACCES});
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(f.path, "x.bmp");
    }
    EXPECT_EQ(PairFailureText(FailureOfReader("x.bmp", DecodeFailure{DecodeError::CannotOpen, EACCES})),
              "x.bmp: Permission denied");
    EXPECT_EQ(PairFailureText(FailureOfPicture("x.png", PictureFailure{{}, "PNG decoder: bad"})),
              "x.png: PNG decoder: bad");
}

} // namespace
