/*
 * Turns a single picture file into a thumbnail and a full-size copy in a given folder.
 * MakeLonePicture opens the file, records its size, passes its rows through readInto into a
 * Thumbnail, writes that and copies the file last; the first step that fails ends the work with
 * its text. ReadLonePictureSize opens the file for its size alone and reads no rows.
 */
#include "batch/LonePicture.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "PairFailure.h"
#include "batch/HtmlReport.h"
#include "batch/ReportFolder.h"
#include "batch/ReportPictures.h"
#include "batch/Thumbnail.h"
#include "io/InputFile.h"
#include "io/PictureSource.h"

namespace {

// Rows are read in blocks of about this many bytes.
constexpr int64_t kBlockBytes = int64_t{4} << 20;

// The picture opened, with its alpha when it has one.
std::unique_ptr<RowSource> openPicture(const std::string& path, std::string& error)
{
    auto opened = OpenPicture(path, SystemFileOpener());
    if (!opened) {
        error = PairFailureText(FailureOfRead(path, opened.error()));
        return nullptr;
    }
    std::unique_ptr<RowSource> source = std::move(*opened);
    // deliverAlpha is called only for a source that has alpha but does not give 4 bytes per pixel;
    // WithAlpha wraps the source when that call returns false.
    if (source->hasAlpha() && source->bytesPerPixel() != 4 && !source->deliverAlpha())
        source = std::make_unique<WithAlpha>(std::move(source));
    return source;
}

// Every row of `source` into `thumbnail`: empty, or what failed.
std::string readInto(RowSource& source, const std::string& path, Thumbnail& thumbnail)
{
    const int64_t rowBytes = int64_t{source.width()} * source.bytesPerPixel();
    // At 4000 bytes a row a block holds 4194304 / 4000 = 1048 rows. A row larger than the block
    // size still gets a block of one row. The upper bound must be at least 1, which
    // MakeLonePicture checks before it calls this.
    const int64_t rows = std::clamp<int64_t>(kBlockBytes / std::max<int64_t>(rowBytes, 1), 1, source.height());
    std::vector<uint8_t> block(static_cast<std::size_t>(source.blockBytes(rows)));
    for (int64_t y0 = 0; y0 < source.height(); y0 += rows) {
        // The last block takes what is left: 2500 rows in blocks of 1048 are read as 1048, 1048
        // and 404.
        const int64_t count = std::min(rows, source.height() - y0);
        const auto span = source.readRows(y0, count, block.data());
        if (!span)
            return PairFailureText(FailureOfRead(path, span.error()));
        for (int64_t i = 0; i < count; ++i)
            thumbnail.addRow(y0 + i, span->row(i));
    }
    return {};
}

} // namespace

const char* ThumbnailName(const std::string& which)
{
    // Anything other than "first" counts as the second.
    return which == "first" ? kFirstThumbnail : kSecondThumbnail;
}

void ReadLonePictureSize(ImageFacts& image)
{
    auto opened = OpenPicture(image.path, SystemFileOpener());
    if (!opened)
        return;
    image.width = (*opened)->width();
    image.height = (*opened)->height();
}

std::string MakeLonePicture(const std::string& folder, const std::string& which, ImageFacts& image)
{
    std::string error;
    const std::unique_ptr<RowSource> source = openPicture(image.path, error);
    if (!source)
        return error;
    // Set before the rows are read, so the entry keeps its size even when a later step fails.
    image.width = source->width();
    image.height = source->height();
    if (source->width() <= 0 || source->height() <= 0)
        return image.path + " has no rows or columns";
    Thumbnail thumbnail(source->width(), source->height(), source->bytesPerPixel());
    if (error = readInto(*source, image.path, thumbnail); !error.empty())
        return error;
    const ThumbnailWindow window = ThumbnailWindowAround(thumbnail.layout(), 0, 0);
    error = WriteThumbnail(folder + "/" + ThumbnailName(which),
                           CutWindow(thumbnail.pixels(), thumbnail.width(), thumbnail.channels(), window), window.width,
                           window.height, thumbnail.channels());
    // The copy is made only once the thumbnail is written; if it fails, the thumbnail stays in the
    // folder.
    if (error.empty())
        error = CopyFile(image.path, folder + "/" + FullSizeName(which, image.path));
    return error;
}
