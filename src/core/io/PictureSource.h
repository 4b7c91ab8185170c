#pragma once
// A picture file opened as a row source, BMP or PNG by the file's first
// bytes (never its name): a file that starts with the PNG signature is
// decoded as a PNG, every other file goes through the BMP reader's checks.

#include <memory>
#include <string>

#include "base/Expected.h"
#include "io/BmpRowSource.h"
#include "io/PngRowSource.h"
#include "io/RowSource.h"

struct PictureOptions {
    PngOptions png;
};

// The file at `path` opened through `opener` and its headers checked.
Expected<std::unique_ptr<RowSource>, ReadFailure> OpenPicture(const std::string& path, FileOpener& opener,
                                                              const PictureOptions& options = {});

// Makes both sources deliver pixels of the same size: 4 bytes, alpha last,
// when either picture has alpha (a missing alpha reads 255), 3 otherwise.
// Before the first read.
void MatchPixelSizes(std::unique_ptr<RowSource>& first, std::unique_ptr<RowSource>& second);

// The rows of a 3-byte source with a fourth byte of 255 after each pixel.
class WithAlpha final : public RowSource {
public:
    explicit WithAlpha(std::unique_ptr<RowSource> inner);

    int32_t width() const override { return m_inner->width(); }
    int32_t height() const override { return m_inner->height(); }
    int32_t bytesPerPixel() const override { return 4; }
    int64_t blockBytes(int64_t count) const override;
    Expected<RowSpan, ReadFailure> readRows(int64_t y0, int64_t count, uint8_t* block) override;
    bool sequential() const override { return m_inner->sequential(); }
    RowRange suppliedRows() const override { return m_inner->suppliedRows(); }
    Expected<void, ReadFailure> finish() override { return m_inner->finish(); }

private:
    std::unique_ptr<RowSource> m_inner;
};
