#include "batch/ReportPictures.h"

namespace {

constexpr PictureStyle kMapStyle{PictureKind::Map, MapStyle::ThreeState, false};
constexpr PictureStyle kMaskedStyle{PictureKind::Masked, MapStyle::Plain, true};

} // namespace

ReportPictures::ReportPictures(std::string folder) : m_folder(std::move(folder)) {}

void ReportPictures::onStart(int32_t mapWidth, int32_t mapHeight, int workers)
{
    m_width = mapWidth;
    m_height = mapHeight;
    m_rendered.assign(static_cast<std::size_t>(workers), {});
}

void ReportPictures::onBlock(const RowBlock& block, int worker)
{
    Rendered& r = m_rendered[static_cast<std::size_t>(worker)];
    const int64_t mapRow = int64_t{m_width} * kMapStyle.bytesPerPixel(block.bytesPerPixel);
    const int64_t maskedRow = int64_t{m_width} * kMaskedStyle.bytesPerPixel(block.bytesPerPixel);
    r.map.resize(static_cast<std::size_t>(block.count * mapRow));
    r.masked.resize(static_cast<std::size_t>(block.count * maskedRow));
    for (int64_t i = 0; i < block.count; ++i) {
        RenderPictureRow(block, i, kMapStyle, r.map.data() + i * mapRow);
        RenderPictureRow(block, i, kMaskedStyle, r.masked.data() + i * maskedRow);
    }
}

void ReportPictures::onBlockInOrder(const RowBlock& block, int worker)
{
    const int channels = block.bytesPerPixel;
    const int maskedChannels = kMaskedStyle.bytesPerPixel(channels);
    if (!m_map) {
        m_map = std::make_unique<PngFileWriter>(m_folder + "/" + kMapPicture, m_width, m_height, MapPalette());
        m_masked = std::make_unique<PngFileWriter>(m_folder + "/" + kMaskedPicture, m_width, m_height, maskedChannels);
        m_thumbnails = {Thumbnail(m_width, m_height, channels), Thumbnail(m_width, m_height, channels),
                        Thumbnail(m_width, m_height, 3, Thumbnail::Kind::Darkest),
                        Thumbnail(m_width, m_height, maskedChannels)};
    }
    const Rendered& r = m_rendered[static_cast<std::size_t>(worker)];
    m_map->writeRows(r.map.data(), block.count, int64_t{m_width} * 3);
    m_masked->writeRows(r.masked.data(), block.count, int64_t{m_width} * maskedChannels);
    for (int64_t i = 0; i < block.count; ++i) {
        const int64_t y = block.y0 + i;
        m_thumbnails[0].addRow(y, block.firstRow(y));
        m_thumbnails[1].addRow(y, block.second.row(i));
        m_thumbnails[2].addRow(y, r.map.data() + i * m_width * 3);
        m_thumbnails[3].addRow(y, r.masked.data() + i * m_width * maskedChannels);
    }
}

std::string ReportPictures::finish()
{
    if (!m_map)
        return "the pictures were not made";
    const char* names[] = {kFirstThumbnail, kSecondThumbnail, kMapThumbnail, kMaskedThumbnail};
    for (std::size_t i = 0; i < m_thumbnails.size(); ++i)
        if (std::string error = m_thumbnails[i].write(m_folder + "/" + names[i]); !error.empty())
            return error;
    if (std::string error = m_map->commit(false); !error.empty())
        return error;
    return m_masked->commit(false);
}
