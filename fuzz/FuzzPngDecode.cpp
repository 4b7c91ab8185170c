// Fuzzes the PNG decoder against libspng, the reference. Whatever the file
// holds, nothing may crash or leak, and the two must agree: when both
// decode every row, the same rows, in three bytes a pixel or, when the first
// input byte is odd, with alpha; when libspng finds a critical chunk's CRC
// wrong, the decoder refuses the file too. The decoder is stricter than
// libspng in places (the last IDAT's CRC, IEND, unknown critical chunks, a
// palette index past the palette), so a refusal of the decoder's alone is
// allowed, but a refusal of libspng's alone only for what the decoder skips
// or tolerates (ancillary chunks, a few rules of chunk order).

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzPairInput.h"
#include "FuzzPlatform.h"
#include "ReferencePng.h"
#include "io/PictureSource.h"

namespace {

// Pictures with more pixel bytes than this are only opened, not decoded.
constexpr int64_t kMostBytes = int64_t{1} << 24;

struct Outcome {
    bool opened = false;
    std::string failure;
    std::vector<uint8_t> rows;
    int bytesPerPixel = 0;
};

Outcome decode(const std::string& path, bool alpha)
{
    auto opened = OpenPicture(path, SystemFileOpener());
    Outcome out;
    if (!opened) {
        const ReadFailure& why = opened.error();
        out.failure = why.error >= DecodeError::PngDecoder ? ReadFailureReason(why)
                                                           : "refused " + std::to_string(static_cast<int>(why.error));
        return out;
    }
    out.opened = true;
    RowSource& source = **opened;
    if (alpha)
        source.deliverAlpha();
    out.bytesPerPixel = source.bytesPerPixel();
    const int64_t rowBytes = int64_t{source.width()} * source.bytesPerPixel();
    if (rowBytes * source.height() > kMostBytes) {
        out.failure = "too large to decode here";
        return out;
    }
    std::vector<uint8_t> block(static_cast<std::size_t>(source.blockBytes(1)));
    for (int64_t y = 0; y < source.height(); ++y) {
        auto row = source.readRows(y, 1, block.data());
        if (!row) {
            out.failure = ReadFailureReason(row.error());
            return out;
        }
        out.rows.insert(out.rows.end(), row->row0, row->row0 + rowBytes);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::string path = FuzzWorkFolder() + "/picture.png";
    WriteFuzzFile(path, data + 1, size - 1);
    const bool alpha = (data[0] & 1) != 0;
    const Outcome ours = decode(path, alpha);
    if (ours.failure == "too large to decode here")
        return 0;
    const std::vector<uint8_t> file(data + 1, data + size);
    const ReferencePng reference = DecodeWithLibspng(file, ours.bytesPerPixel, kMostBytes);
    if (reference.code == -1)
        return 0;
    if (reference.crcRefusal())
        FuzzCheck(!ours.failure.empty(), "libspng found a CRC wrong that the decoder let through");
    if (ours.failure.empty() && reference.failedAt == ReferencePng::Stage::Decoded)
        FuzzCheck(ours.rows == reference.rows, "the decoder and libspng decode different rows");
    return 0;
}
