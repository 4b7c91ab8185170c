#include "PictureOutput.h"

PictureOutput::PictureOutput(std::string path, Kind kind, MapStyle style)
    : m_path(std::move(path)), m_style{kind, style, true}, m_png(HasPngExtension(m_path))
{
}

std::string PictureOutput::refusal(int32_t mapWidth, int32_t mapHeight, int32_t /*bytesPerPixel*/) const
{
    return m_png ? std::string() : BmpFileWriter::Refusal(m_path, mapWidth, mapHeight);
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
    // block's bottom row first; a PNG takes the rows top down as rendered,
    // a map as its palette indices, a byte a pixel.
    const bool indices = m_png && m_style.kind == PictureKind::Map;
    const int64_t lineBytes = m_bmp   ? m_bmp->lineBytes()
                              : indices ? int64_t{m_width}
                                        : int64_t{m_width} * m_style.bytesPerPixel(block.bytesPerPixel);
    // Grows once per worker to the largest block; the fill bytes stay zero.
    if (static_cast<int64_t>(lines.size()) < block.count * lineBytes)
        lines.resize(static_cast<std::size_t>(block.count * lineBytes));
    PictureStyle style = m_style;
    style.keepAlpha = m_png;
    for (int64_t i = 0; i < block.count; ++i) {
        uint8_t* line = lines.data() + (m_bmp ? block.count - 1 - i : i) * lineBytes;
        if (indices)
            RenderThreeStateIndices(block, i, m_style.mapStyle == MapStyle::Plain, line);
        else
            RenderPictureRow(block, i, style, line);
    }
    if (m_bmp)
        m_bmp->writeLines(block.y0, block.count, lines.data());
}

void PictureOutput::onBlockInOrder(const RowBlock& block, int worker)
{
    const uint8_t* lines = m_lines[static_cast<std::size_t>(worker)].data();
    if (m_style.kind == PictureKind::Map) {
        if (!m_pngWriter)
            m_pngWriter = std::make_unique<PngFileWriter>(m_path, m_width, m_height, ThreeStatePalette());
        m_pngWriter->writeIndexRows(lines, block.count, m_width);
        return;
    }
    const int channels = m_style.bytesPerPixel(block.bytesPerPixel);
    if (!m_pngWriter)
        m_pngWriter = std::make_unique<PngFileWriter>(m_path, m_width, m_height, channels);
    m_pngWriter->writeRows(lines, block.count, int64_t{m_width} * channels);
}

std::string PictureOutput::finish(bool sync)
{
    if (m_bmp)
        return m_bmp->commit(sync);
    return m_pngWriter ? m_pngWriter->commit(sync) : std::string();
}
