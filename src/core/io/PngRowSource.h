#pragma once
// A PNG file as a row source, decoded by libspng into the engine's byte
// order: blue, green, red, and alpha as a fourth byte when the picture has
// transparency or its partner asks for it.
//
// Rows are decoded in order, one after the other, and never held whole: a
// non-interlaced picture is inflated and unfiltered row by row as the pass
// asks for them. Two exceptions keep memory bounded all the same:
//   - an interlaced (Adam7) picture is decoded whole, since its rows arrive
//     in seven passes over the image; up to kMaxInterlacedBytes;
//   - a small picture (file and inflated data together at most
//     PngOptions::wholeInflateBytes) is read whole and its image data
//     inflated in one call to libdeflate, several times faster than zlib's
//     streaming inflate that libspng uses; libspng then decodes the rows from
//     the inflated data as from any other PNG. Anything unusual on that path
//     (a checksum, a stream that does not end where the rows do) sends the
//     file through libspng's own path, so every refusal is libspng's.

#include <cstdint>
#include <memory>

#include "base/Expected.h"
#include "io/InputFile.h"
#include "io/RowSource.h"

// The eight bytes every PNG file starts with.
inline constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// An interlaced picture larger than this, decoded, is refused.
inline constexpr int64_t kMaxInterlacedBytes = int64_t{256} << 20;

struct PngOptions {
    // Pictures whose file and inflated image data fit this together are
    // inflated in one go; 0 decodes every picture through the streaming path.
    int64_t wholeInflateBytes = int64_t{12} << 20;
};

class PngRowSource final : public RowSource {
public:
    // Reads the header and the chunks before the image data of `file`, which
    // starts with the PNG signature.
    static Expected<std::unique_ptr<PngRowSource>, ReadFailure> Open(std::unique_ptr<InputFile> file,
                                                                    const PngOptions& options = {});
    ~PngRowSource() override;
    PngRowSource(const PngRowSource&) = delete;
    PngRowSource& operator=(const PngRowSource&) = delete;

    int32_t width() const override;
    int32_t height() const override;
    int32_t bytesPerPixel() const override;
    int64_t blockBytes(int64_t count) const override;
    bool hasAlpha() const override;
    bool deliverAlpha() override;
    bool sequential() const override { return true; }
    // Rows [y0, y0 + count): y0 must be the first row not yet read.
    Expected<RowSpan, ReadFailure> readRows(int64_t y0, int64_t count, uint8_t* block) override;
    // Whether the image data was inflated in one go (for tests and benchmarks).
    bool inflatedWhole() const;

    class State;

private:
    explicit PngRowSource(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};
