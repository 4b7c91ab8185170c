/*
 * Opens a picture file as a stream of pixel rows and evens out the pixel size of two such streams.
 * OpenPicture() lets the opening bytes choose the reader and hands that reader ownership of the
 * file. MatchPixelSizes() can then replace a source with a WithAlpha wrapper, which owns the
 * original source and widens its rows on each read.
 */
#include "io/PictureSource.h"

#include <cstring>

namespace {

Expected<std::unique_ptr<RowSource>, ReadFailure> openPng(std::unique_ptr<InputFile> file,
                                                           const PictureOptions& options)
{
    auto png = PngRowSource::Open(std::move(file), options.png);
    if (!png)
        return Fail(png.error());
    return std::unique_ptr<RowSource>(std::move(*png));
}

} // namespace

Expected<std::unique_ptr<RowSource>, ReadFailure> OpenPicture(const std::string& path, FileOpener& opener,
                                                              const PictureOptions& options)
{
    auto opened = opener.open(path);
    if (!opened)
        return Fail(opened.error());
    std::unique_ptr<InputFile> file = std::move(*opened);
    uint8_t start[sizeof kPngSignature] = {};
    // A file shorter than the signature cannot be a PNG, so it goes straight to the BMP reader, as
    // does one whose read comes back short.
    if (file->length() >= static_cast<int64_t>(sizeof start)) {
        const int64_t got = file->readAt(0, start, sizeof start);
        if (got < 0)
            return Fail(ReadFailure::System(DecodeError::ReadError, static_cast<int>(-got)));
        if (got == sizeof start && std::memcmp(start, kPngSignature, sizeof start) == 0)
            return openPng(std::move(file), options);
    }
    auto bmp = BmpRowSource::Open(std::move(file));
    if (!bmp)
        return Fail(bmp.error());
    return std::unique_ptr<RowSource>(std::make_unique<BmpRowSource>(std::move(*bmp)));
}

void MatchPixelSizes(std::unique_ptr<RowSource>& first, std::unique_ptr<RowSource>& second)
{
    if (!first->hasAlpha() && !second->hasAlpha())
        return;
    // The sources are taken by address so that the wrapper replaces the caller's own pointer. A
    // source that already has 4 bytes a pixel stays as it is, and one that agrees to deliver alpha
    // itself needs no wrapper.
    for (std::unique_ptr<RowSource>* source : {&first, &second})
        if ((*source)->bytesPerPixel() != 4 && !(*source)->deliverAlpha())
            *source = std::make_unique<WithAlpha>(std::move(*source));
}

WithAlpha::WithAlpha(std::unique_ptr<RowSource> inner) : m_inner(std::move(inner)) {}

// Room for the widened rows plus whatever the inner source asks for: 10 rows of 100 pixels take
// 4000 bytes on top of the inner block. readRows() relies on this layout.
int64_t WithAlpha::blockBytes(int64_t count) const
{
    return count * width() * 4 + m_inner->blockBytes(count);
}

Expected<RowSpan, ReadFailure> WithAlpha::readRows(int64_t y0, int64_t count, uint8_t* block)
{
    // The inner rows go behind the widened ones, so that widening never
    // writes over a byte still to be read.
    const int64_t rowBytes = int64_t{width()} * 4;
    auto inner = m_inner->readRows(y0, count, block + count * rowBytes);
    if (!inner)
        return inner;
    for (int64_t i = 0; i < count; ++i) {
        const uint8_t* in = inner->row(i);
        uint8_t* out = block + i * rowBytes;
        for (int64_t x = 0; x < width(); ++x) {
            out[4 * x] = in[3 * x];
            out[4 * x + 1] = in[3 * x + 1];
            out[4 * x + 2] = in[3 * x + 2];
            out[4 * x + 3] = 255;
        }
    }
    return RowSpan{block, rowBytes};
}
