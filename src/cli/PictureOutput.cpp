#include "PictureOutput.h"

#include "render/MapStyles.h"
#include "render/PictureRows.h"

PictureOutput::PictureOutput(std::string path, Kind kind, MapStyle style)
    : m_path(std::move(path)), m_kind(kind), m_style(style)
{
}

void PictureOutput::onStart(int32_t mapWidth, int32_t mapHeight, int workers)
{
    m_writer = std::make_unique<BmpFileWriter>(m_path, mapWidth, mapHeight);
    m_lines.assign(static_cast<std::size_t>(workers), {});
}

void PictureOutput::onBlock(const RowBlock& block, int worker)
{
    if (!m_writer->error().empty())
        return;
    std::vector<uint8_t>& lines = m_lines[static_cast<std::size_t>(worker)];
    const int64_t lineBytes = m_writer->lineBytes();
    // Grows once per worker to the largest block; the fill bytes stay zero.
    if (static_cast<int64_t>(lines.size()) < block.count * lineBytes)
        lines.resize(static_cast<std::size_t>(block.count * lineBytes));
    for (int64_t i = 0; i < block.count; ++i) {
        // The file stores the block's bottom row first.
        uint8_t* out = lines.data() + (block.count - 1 - i) * lineBytes;
        const uint8_t* map = block.map.row(i);
        const uint8_t* first = block.firstRow(block.y0 + i);
        const uint8_t* ignored = block.ignoredRow(i);
        if (m_kind == Kind::Masked) {
            RenderMaskedRowBgr(map, first, block.mapWidth, out);
            if (ignored != nullptr)
                UnmaskIgnoredBgr(ignored, first, block.mapWidth, out);
            continue;
        }
        if (m_style == MapStyle::ThreeState)
            RenderThreeStateRowBgr(map, first, block.second.row(i), block.mapWidth, out);
        else
            RenderMapRowBgr(map, block.mapWidth, out);
        if (ignored != nullptr)
            PaintIgnoredBgr(ignored, block.mapWidth, kIgnoredColour, out);
    }
    m_writer->writeLines(block.y0, block.count, lines.data());
}

std::string PictureOutput::finish(bool sync)
{
    if (!m_writer)
        return {};
    return m_writer->commit(sync);
}
