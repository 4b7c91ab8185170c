#pragma once
// A PNG file as a row source, in the engine's byte order: blue, green, red,
// and alpha as a fourth byte when the picture has transparency or its
// partner asks for it.
//
// One decoder serves every PNG: the chunks are read and checked by
// PngChunkReader, the image data inflated a piece at a time by ISA-L and its
// rows unfiltered here. A non-interlaced picture is decoded ahead of the pass
// on a thread of its own into a bounded ring of rows (PngRowRing), so memory
// stays a few hundred KiB whatever its size; an interlaced (Adam7) one
// arrives in seven passes over the whole picture and is decoded whole, up to
// kMaxInterlacedBytes.

#include <cstdint>
#include <memory>
#include <thread>

#include "base/Expected.h"
#include "io/InputFile.h"
#include "io/PngRowRing.h"
#include "io/RowSource.h"

// The eight bytes every PNG file starts with.
inline constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// An interlaced picture larger than this, decoded, is refused.
inline constexpr int64_t kMaxInterlacedBytes = int64_t{256} << 20;

// Deflate turns a byte into at most about 1032 (a 258-byte match in two
// bits): image data that would need more is refused before a row is
// allocated.
inline constexpr int64_t kMostInflatedPerByte = 1032;

struct PngOptions {
    // Decode a non-interlaced picture on a thread of its own, ahead of the
    // reader; otherwise on the reader's thread as it asks for rows. Only with
    // processors to spare: on two, the comparison's workers already keep both
    // busy, and the hand-overs between the threads cost more than they save
    // (5 to 15 % of the whole run on a pair of PNGs).
    bool decodeAhead = std::thread::hardware_concurrency() > 2;
    PngRingShape ring;
};

class PngRowSource final : public RowSource {
public:
    // Reads the header and the chunks before the image data of `file`, which
    // starts with the PNG signature, and starts decoding.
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
    // Decodes the rows not read, to the image data's Adler-32 and IEND.
    Expected<void, ReadFailure> finish() override;

    class State;

private:
    explicit PngRowSource(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};
