/*
 * Compares the shared top-left area of two pictures row by row from the top. For each row,
 * WindowAround gathers that row and its neighbours from both pictures, and one RowComparer fills a
 * reused row of outcomes, with the same counts passed to each call.
 */
#include "perceptual/ComparePerceptual.h"

#include <algorithm>

#include "perceptual/PerceptualRows.h"

namespace perceptual {

PixelWindow WindowAround(const ImageDesc& picture, int32_t width, int32_t height, int64_t y)
{
    PixelWindow window;
    for (int32_t dy = -kWindowRadius; dy <= kWindowRadius; ++dy) {
        const int64_t row = y + dy;
        // Bounded by the shared height, not the picture's own: with height 10, row 10 of a 12-row
        // picture is null, just as row -1 is.
        window.rows[dy + kWindowRadius] = row >= 0 && row < height ? picture.row(row) : nullptr;
    }
    window.width = width;
    window.bytesPerPixel = picture.bytesPerPixel;
    return window;
}

Counts ComparePictures(const ImageDesc& first, const ImageDesc& second, const Settings& settings,
                       std::vector<Outcome>* outcomes)
{
    const int32_t width = std::min(first.width, second.width);
    const int32_t height = std::min(first.height, second.height);
    const RowComparer comparer(settings);
    std::vector<Outcome> row(static_cast<std::size_t>(width));
    if (outcomes != nullptr)
        outcomes->clear();
    Counts counts;
    for (int64_t y = 0; y < height; ++y) {
        comparer.compare(WindowAround(first, width, height, y), WindowAround(second, width, height, y), y, row.data(),
                         counts);
        if (outcomes != nullptr)
            outcomes->insert(outcomes->end(), row.begin(), row.end());
    }
    return counts;
}

} // namespace perceptual
