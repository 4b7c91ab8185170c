#pragma once
// The image data of a PNG turned into plain rows: inflated a piece at a time
// straight into the caller's rows, each row's filter undone in place, and at
// the end the rest of the stream and of the file checked, so that a row
// handed on after finish() has passed every checksum.

#include <cstdint>
#include <optional>

#include "io/PngChunks.h"
#include "io/PngFault.h"
#include "io/PngInflater.h"

class PngImageData {
public:
    PngImageData(PngChunkReader& chunks, const PngInfo& info) : m_chunks(chunks), m_info(info) {}

    // The next `count` rows of `pixels` pixels (a row of the image, or of an
    // interlace pass) into `rows`: each its filter byte and then its bytes,
    // `1 + rowBytes` bytes apart, plain after the call. `above` is the plain
    // row above the first (null at the top of the image or of a pass).
    std::optional<ReadFailure> nextRows(uint8_t* rows, int64_t count, int64_t pixels, const uint8_t* above);
    // After the last row: the stream to its end and its Adler-32, then the
    // IDAT chunks left and the chunks up to IEND, checked.
    std::optional<ReadFailure> finish();

private:
    // Inflates exactly `size` bytes into `out`.
    std::optional<ReadFailure> inflate(uint8_t* out, std::size_t size);
    std::optional<ReadFailure> feed(PngFault whenOver);

    PngChunkReader& m_chunks;
    const PngInfo& m_info;
    PngInflater m_inflater;
};

// The bytes a picture's image data inflates to (filter bytes included),
// saturating at a value far past any file.
int64_t PngInflatedBytes(const PngInfo& info);

// The Adam7 passes: the first column and row of each, and the steps across
// and down.
struct PngPass {
    int x0, y0, dx, dy;
    int64_t width(int64_t imageWidth) const { return imageWidth > x0 ? (imageWidth - x0 + dx - 1) / dx : 0; }
    int64_t height(int64_t imageHeight) const { return imageHeight > y0 ? (imageHeight - y0 + dy - 1) / dy : 0; }
};
inline constexpr PngPass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
