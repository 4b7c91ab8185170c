// Fuzzes the PNG decoder on both of its paths: the whole inflate of a small
// file, handed back to libspng as stored blocks, and libspng's own streaming
// inflate. Whatever the file holds, nothing may crash or leak, and the two
// must agree: the same refusal with the same reason, or the same rows, in
// three bytes a pixel or, when the first input byte is odd, with alpha.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzPairInput.h"
#include "FuzzPlatform.h"
#include "io/PictureSource.h"

namespace {

// Rows wider than this are not read: the decoder would only fill
// gigabytes of buffers for them.
constexpr int64_t kMostRowBytes = int64_t{1} << 22;

struct Outcome {
    std::string failure;
    std::vector<uint8_t> rows;
    int bytesPerPixel = 0;
    bool operator==(const Outcome&) const = default;
};

Outcome decode(const std::string& path, int64_t budget, bool alpha)
{
    PictureOptions options;
    options.png.wholeInflateBytes = budget;
    auto opened = OpenPicture(path, SystemFileOpener(), options);
    Outcome out;
    if (!opened) {
        const ReadFailure& why = opened.error();
        out.failure = why.error >= DecodeError::PngDecoder ? ReadFailureReason(why)
                                                           : "refused " + std::to_string(static_cast<int>(why.error));
        return out;
    }
    RowSource& source = **opened;
    if (alpha)
        source.deliverAlpha();
    out.bytesPerPixel = source.bytesPerPixel();
    const int64_t rowBytes = int64_t{source.width()} * source.bytesPerPixel();
    if (rowBytes > kMostRowBytes)
        return out;
    std::vector<uint8_t> block(static_cast<std::size_t>(source.blockBytes(1)));
    for (int64_t y = 0; y < source.height(); ++y) {
        auto row = source.readRows(y, 1, block.data());
        if (!row) {
            out.failure = row.error().error == DecodeError::ReadError ? "errno " + std::to_string(row.error().osError)
                                                                      : ReadFailureReason(row.error());
            return out;
        }
        // Keep only so much of a tall picture: the rest is checked by its end.
        if (out.rows.size() < (std::size_t{1} << 20))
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
    const Outcome whole = decode(path, int64_t{1} << 20, alpha);
    const Outcome streamed = decode(path, 0, alpha);
    FuzzCheck(whole == streamed, "the whole inflate and the streaming inflate disagree");
    return 0;
}
