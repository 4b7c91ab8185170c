/*
 * Runs libspng over a PNG in memory in file order: header, transparency, image, then the remaining
 * chunks. The first step that fails ends the run through failed, which records the stage and code.
 * After success the RGBA output is reordered into rows.
 */
#include "ReferencePng.h"

#include <spng.h>

#include <memory>

namespace {

struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

ReferencePng failed(ReferencePng out, ReferencePng::Stage stage, int code)
{
    // Works on a copy of the result so far, so header fields already read survive a refusal, while
    // rows are emptied. The size limit passes -1, which gets its own text.
    out.failedAt = stage;
    out.code = code;
    out.text = code < 0 ? "too large for the reference" : spng_strerror(code);
    out.rows.clear();
    return out;
}

} // namespace

bool ReferencePng::crcRefusal() const
{
    return failedAt != Stage::Decoded && code == SPNG_ECHUNK_CRC;
}

ReferencePng DecodeWithLibspng(const std::vector<uint8_t>& file, int channels, int64_t mostBytes)
{
    ReferencePng out;
    const std::unique_ptr<spng_ctx, ContextFree> context(spng_ctx_new(0));
    spng_ctx* c = context.get();
    spng_set_png_buffer(c, file.data(), file.size());
    spng_ihdr header{};
    if (int code = spng_get_ihdr(c, &header); code != 0)
        return failed(out, ReferencePng::Stage::Header, code);
    out.width = header.width;
    out.height = header.height;
    out.bitDepth = header.bit_depth;
    spng_trns transparency{};
    const int trns = spng_get_trns(c, &transparency);
    // SPNG_ECHUNKAVAIL only means the picture has no tRNS chunk; other errors count as a header
    // refusal.
    if (trns != 0 && trns != SPNG_ECHUNKAVAIL)
        return failed(out, ReferencePng::Stage::Header, trns);
    out.hasAlpha = trns == 0 || header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                   header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    // Widened before multiplying, as 65536 x 65536 would wrap to 0 in 32 bits. The limit is tested
    // before allocating; 4096 x 4096 exactly meets the default and passes.
    const int64_t pixels = int64_t{header.width} * header.height;
    if (pixels * 4 > mostBytes)
        return failed(out, ReferencePng::Stage::Image, -1);
    std::vector<uint8_t> rgba(static_cast<std::size_t>(pixels * 4));
    if (int code = spng_decode_image(c, rgba.data(), rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS); code != 0)
        return failed(out, ReferencePng::Stage::Image, code);
    // Reads what follows the image data, so a fault there refuses the file even though its pixels
    // decoded.
    if (int code = spng_decode_chunks(c); code != 0)
        return failed(out, ReferencePng::Stage::Tail, code);
    const int step = channels != 0 ? channels : out.hasAlpha ? 4 : 3;
    out.rows.reserve(static_cast<std::size_t>(pixels * step));
    for (int64_t p = 0; p < pixels; ++p) {
        const uint8_t* q = &rgba[static_cast<std::size_t>(4 * p)];
        // RGBA 1, 2, 3, 4 becomes 3, 2, 1, with the 4 appended only when step is 4.
        out.rows.insert(out.rows.end(), {q[2], q[1], q[0]});
        if (step == 4)
            out.rows.push_back(q[3]);
    }
    return out;
}
