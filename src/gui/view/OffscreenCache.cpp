#include "view/OffscreenCache.h"

#include <cstddef>
#include <limits>

#include "store/PixelAllocator.h"

namespace {

struct PaneBlock {
    uint8_t* pixels;
    std::size_t bytes;
};

void releasePaneBlock(void* info)
{
    auto* block = static_cast<PaneBlock*>(info);
    CurrentPixelAllocator().release(block->pixels, block->bytes);
    delete block;
}

long long renderCount = 0;

} // namespace

QImage AllocatePaneImage(int width, int height)
{
    if (width <= 0 || height <= 0)
        return QImage();
    const uint64_t bytesPerLine = uint64_t{4} * static_cast<uint64_t>(width);
    const uint64_t bytes = bytesPerLine * static_cast<uint64_t>(height);
    if (bytes > static_cast<uint64_t>(std::numeric_limits<qsizetype>::max()))
        return QImage();
    uint8_t* pixels = CurrentPixelAllocator().allocate(static_cast<std::size_t>(bytes));
    if (pixels == nullptr)
        return QImage();
    auto* block = new PaneBlock{pixels, static_cast<std::size_t>(bytes)};
    QImage image(pixels, width, height, static_cast<qsizetype>(bytesPerLine), QImage::Format_RGB32,
                 releasePaneBlock, block);
    if (image.isNull())
        releasePaneBlock(block);
    return image;
}

ImagePixelTarget::ImagePixelTarget(QImage& image)
    : m_bits(image.bits()), m_bytesPerLine(image.bytesPerLine()), m_width(image.width()), m_height(image.height())
{
}

uint32_t* ImagePixelTarget::Row(int y)
{
    return reinterpret_cast<uint32_t*>(m_bits + static_cast<qsizetype>(y) * m_bytesPerLine);
}

long long PaneRenderCount()
{
    return renderCount;
}

void CountPaneRender()
{
    ++renderCount;
}
