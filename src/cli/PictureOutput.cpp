#include "PictureOutput.h"

PictureOutput::PictureOutput(std::string path, Kind kind, MapStyle style)
    : m_path(std::move(path)), m_style{kind, style, true}, m_png(HasPngExtension(m_path))
{
}

void PictureOutput::onStart(int32_t mapWidth, int32_t mapHeight, int workers)
{
    m_width = mapWidth;
    m_height = mapHeight;
    if (!m_png)
        m_bmp = std::make_unique<BmpFileWriter>(m_path, mapWidth, mapHeight);
    m_lines.assign(static_cast<std::size_t>(workers), {});
}

void PictureOutput::onBlock(const RowBlock& block, int worker)
{
    if (m_bmp && !m_bmp->error().empty())
        return;
    std::vector<uint8_t>& lines = m_lines[static_cast<std::size_t>(worker)];
    // A BMP stores 3 bytes a pixel, each row filled to a multiple of 4, the
    // block's bottom row first; a PNG takes the rows top down as rendered.
    const int64_t lineBytes = m_bmp ? m_bmp->lineBytes() : int64_t{m_width} * m_style.bytesPerPixel(block.bytesPerPixel);
    // Grows once per worker to the largest block; the fill bytes stay zero.
    if (static_cast<int64_t>(lines.size()) < block.count * lineBytes)
        lines.resize(static_cast<std::size_t>(block.count * lineBytes));
    PictureStyle style = m_style;
    style.keepAlpha = m_png;
    for (int64_t i = 0; i < block.count; ++i)
        RenderPictureRow(block, i, style, lines.data() + (m_bmp ? block.count - 1 - i : i) * lineBytes);
    if (m_bmp)
        m_bmp->writeLines(block.y0, block.count, lines.data());
}

void PictureOutput::onBlockInOrder(const RowBlock& block, int worker)
{
    const int channels = m_style.bytesPerPixel(block.bytesPerPixel);
    if (!m_pngWriter)
        m_pngWriter = m_style.kind == PictureKind::Map
                          ? std::make_unique<PngFileWriter>(m_path, m_width, m_height, MapPalette())
                          : std::make_unique<PngFileWriter>(m_path, m_width, m_height, channels);
    m_pngWriter->writeRows(m_lines[static_cast<std::size_t>(worker)].data(), block.count, int64_t{m_width} * channels);
}

std::string PictureOutput::finish(bool sync)
{
    if (m_bmp)
        return m_bmp->commit(sync);
    return m_pngWriter ? m_pngWriter->commit(sync) : std::string();
}
