/*
 * Builds mask rows a block at a time: they start white, or as copies of the mask file's rows, and
 * the rectangles are then blackened over them, so black wins wherever either has it.
 */
#include "io/RegionMask.h"

#include <algorithm>
#include <cstring>

RegionMask::RegionMask(RowSource* file, int32_t width, int32_t height, std::vector<Rectangle> rectangles)
    : m_file(file), m_width(file != nullptr ? file->width() : width),
      m_height(file != nullptr ? file->height() : height), m_bytesPerPixel(file != nullptr ? file->bytesPerPixel() : 3),
      m_rectangles(std::move(rectangles))
{
}

int64_t RegionMask::blockBytes(int64_t count) const
{
    // Our rows come first and the file's own block lies behind them, the layout readRows relies
    // on.
    return count * rowBytes() + (m_file != nullptr ? m_file->blockBytes(count) : 0);
}

Expected<RowSpan, ReadFailure> RegionMask::readRows(int64_t y0, int64_t count, uint8_t* block)
{
    const auto bytes = static_cast<std::size_t>(rowBytes());
    if (m_file == nullptr) {
        std::memset(block, 0xFF, bytes * static_cast<std::size_t>(count));
    } else {
        // The file's rows after ours in the block, copied up into ours.
        auto fileRows = m_file->readRows(y0, count, block + count * rowBytes());
        if (!fileRows)
            return fileRows;
        for (int64_t i = 0; i < count; ++i)
            std::memcpy(block + i * rowBytes(), fileRows->row(i), bytes);
    }
    for (const Rectangle& r : m_rectangles) {
        // Clipped to the block: y 5 and height 10 against rows 8 to 11 give top 8, bottom 12; with
        // no overlap the loop does not run. Columns are not clipped.
        const int64_t top = std::max<int64_t>(r.y, y0);
        const int64_t bottom = std::min<int64_t>(int64_t{r.y} + r.height, y0 + count);
        for (int64_t y = top; y < bottom; ++y)
            std::memset(block + (y - y0) * rowBytes() + int64_t{r.x} * m_bytesPerPixel, 0,
                        static_cast<std::size_t>(int64_t{r.width} * m_bytesPerPixel));
    }
    return RowSpan{block, rowBytes()};
}
