/*
 * Pulls compressed pieces from the chunk reader, inflates them into the caller's rows and undoes
 * the row filters. nextRows() has to be called in image order, since the stream cannot go back and
 * a filter may need the row above. finish() comes after the last row and runs the stream and the
 * file to their ends.
 */
#include "io/PngImageData.h"

#include <algorithm>

#include "io/PngFault.h"
#include "io/PngUnfilter.h"

// After an inflate that gave nothing: the next piece of the image data
// handed to the inflater, or `whenOver` when there is none.
std::optional<ReadFailure> PngImageData::feed(PngFault whenOver)
{
    // nextData() may move the buffer that the last piece points into, so it is called only once
    // the inflater wants more input.
    if (!m_inflater.needsInput())
        return PngRefusal(PngFault::BadDeflate); // stuck with input left
    auto piece = m_chunks.nextData();
    if (!piece)
        return piece.error();
    if (piece->size == 0)
        return PngRefusal(whenOver);
    m_inflater.give(piece->bytes, piece->size);
    return std::nullopt;
}

std::optional<ReadFailure> PngImageData::inflate(uint8_t* out, std::size_t size)
{
    while (size > 0) {
        auto got = m_inflater.inflate(out, size);
        if (!got)
            return PngRefusal(got.error());
        out += *got;
        size -= *got;
        if (*got > 0)
            continue;
        if (m_inflater.ended())
            return PngRefusal(PngFault::DataEndsEarly);
        if (auto failure = feed(PngFault::DataEndsEarly))
            return failure;
    }
    return std::nullopt;
}

std::optional<ReadFailure> PngImageData::nextRows(uint8_t* rows, int64_t count, int64_t pixels, const uint8_t* above)
{
    const int64_t rowBytes = m_info.rowBytes(pixels);
    const int64_t stride = rowBytes + 1;
    if (auto failure = inflate(rows, static_cast<std::size_t>(count * stride)))
        return failure;
    for (int64_t i = 0; i < count; ++i) {
        uint8_t* row = rows + i * stride;
        if (!UnfilterRow(row[0], row + 1, above, rowBytes, m_info.filterBytes()))
            return PngRefusal(PngFault::BadFilter);
        // The row just made plain is what the next row's filter refers to. For 3 pixels of 8-bit
        // RGB, rowBytes is 9 and the rows start 10 bytes apart.
        above = row + 1;
    }
    return std::nullopt;
}

std::optional<ReadFailure> PngImageData::finish()
{
    // Data past the last row is let through, as long as the stream ends
    // and its checksum holds.
    uint8_t spare[4096];
    while (!m_inflater.ended()) {
        auto got = m_inflater.inflate(spare, sizeof spare);
        if (!got)
            return PngRefusal(got.error());
        // A call may give no bytes and still reach the end of the stream, in which case there is
        // nothing to feed.
        if (*got > 0 || m_inflater.ended())
            continue;
        if (auto failure = feed(PngFault::NoChecksum))
            return failure;
    }
    return m_chunks.readTail();
}

int64_t PngInflatedBytes(const PngInfo& info)
{
    constexpr int64_t kFar = INT64_MAX / 4;
    const auto rows = [&](int64_t width, int64_t height) -> int64_t {
        const int64_t stride = 1 + info.rowBytes(width);
        // A pass without columns has no rows and so no filter bytes either. Dividing first avoids
        // the overflow, and two sums of at most kFar still fit in 63 bits.
        return width == 0 ? 0 : height > kFar / stride ? kFar : height * stride;
    };
    if (!info.interlaced)
        return rows(info.width, info.height);
    int64_t total = 0;
    for (const PngPass& pass : kAdam7)
        total = std::min(kFar, total + rows(pass.width(info.width), pass.height(info.height)));
    return total;
}
