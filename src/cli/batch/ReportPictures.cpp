#include "batch/ReportPictures.h"

#include <cstring>

#include "TemporaryFile.h"
#include "Utf8Text.h"
#include "render/MapStyles.h"

namespace {

constexpr PictureStyle kMapStyle{PictureKind::Map, MapStyle::ThreeState, false};

} // namespace

ReportPictures::ReportPictures(std::string folder, std::string first, int32_t firstWidth, int32_t firstHeight)
    : m_folder(std::move(folder)), m_first(std::move(first)), m_firstWidth(firstWidth), m_firstHeight(firstHeight)
{
}

void ReportPictures::onStart(int32_t mapWidth, int32_t mapHeight, int workers)
{
    m_width = mapWidth;
    m_height = mapHeight;
    m_rendered.assign(static_cast<std::size_t>(workers), {});
}

void ReportPictures::onBlock(const RowBlock& block, int worker)
{
    Rendered& r = m_rendered[static_cast<std::size_t>(worker)];
    const int64_t mapRow = int64_t{m_width} * 3;
    r.map.resize(static_cast<std::size_t>(block.count * mapRow));
    r.overlay.resize(static_cast<std::size_t>(block.count * m_width));
    for (int64_t i = 0; i < block.count; ++i) {
        RenderPictureRow(block, i, kMapStyle, r.map.data() + i * mapRow);
        RenderOverlayIndices(block, i, r.overlay.data() + i * m_width);
    }
}

void ReportPictures::onBlockInOrder(const RowBlock& block, int worker)
{
    const int channels = block.bytesPerPixel;
    if (!m_map) {
        m_map = std::make_unique<PngFileWriter>(m_folder + "/" + kMapPicture, m_width, m_height, MapPalette());
        m_overlay = std::make_unique<PngFileWriter>(m_folder + "/" + kMaskOverlay, m_width, m_height,
                                                    OverlayPalette(), OverlayAlphas());
        m_thumbnails = {Thumbnail(m_width, m_height, channels), Thumbnail(m_width, m_height, channels),
                        Thumbnail(m_width, m_height, 3, Thumbnail::Kind::Darkest)};
    }
    const Rendered& r = m_rendered[static_cast<std::size_t>(worker)];
    m_map->writeRows(r.map.data(), block.count, int64_t{m_width} * 3);
    m_overlay->writeIndexRows(r.overlay.data(), block.count, m_width);
    for (int64_t i = 0; i < block.count; ++i) {
        const int64_t y = block.y0 + i;
        m_thumbnails[0].addRow(y, block.firstRow(y));
        m_thumbnails[1].addRow(y, block.second.row(i));
        m_thumbnails[2].addRow(y, r.map.data() + i * m_width * 3);
    }
}

// The masked picture's thumbnail from the first image's and the map's: grey
// wherever the map's shows a square with an unmatched pixel in it.
std::string ReportPictures::writeMaskedThumbnail(std::vector<uint8_t> pixels, const std::vector<uint8_t>& map) const
{
    const int channels = m_thumbnails[0].channels();
    for (std::size_t p = 0; p < map.size() / 3; ++p) {
        if (map[3 * p] != kUnmatchedColour.blue || map[3 * p + 1] != kUnmatchedColour.green || map[3 * p + 2] != kUnmatchedColour.red)
            continue;
        uint8_t* pixel = pixels.data() + p * static_cast<std::size_t>(channels);
        pixel[0] = pixel[1] = pixel[2] = 128;
        if (channels == 4)
            pixel[3] = 255;
    }
    return WriteThumbnail(m_folder + "/" + kMaskedThumbnail, pixels, m_thumbnails[0].width(),
                          m_thumbnails[0].height(), channels);
}

// The first image at its own size in the compared area's frame, cut to that
// area, and the grey of the unmatched pixels over it; pixels shown as they
// are, never smoothed.
std::string ReportPictures::maskedSvg() const
{
    const std::string w = std::to_string(m_width), h = std::to_string(m_height);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w +
           " " + h + "\" style=\"image-rendering:pixelated\">\n<image href=\"" + MarkupText(m_first) +
           "\" x=\"0\" y=\"0\" width=\"" + std::to_string(m_firstWidth) + "\" height=\"" +
           std::to_string(m_firstHeight) + "\" preserveAspectRatio=\"none\"/>\n<image href=\"" + kMaskOverlay +
           "\" x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" preserveAspectRatio=\"none\"/>\n</svg>\n";
}

std::string ReportPictures::finish()
{
    if (!m_map)
        return "the pictures were not made";
    const char* names[] = {kFirstThumbnail, kSecondThumbnail, kMapThumbnail};
    std::vector<uint8_t> pixels[3];
    for (std::size_t i = 0; i < m_thumbnails.size(); ++i) {
        const Thumbnail& t = m_thumbnails[i];
        pixels[i] = t.pixels();
        if (std::string error = WriteThumbnail(m_folder + "/" + names[i], pixels[i], t.width(), t.height(), t.channels());
            !error.empty())
            return error;
    }
    if (std::string error = writeMaskedThumbnail(std::move(pixels[0]), pixels[2]); !error.empty())
        return error;
    if (std::string error = m_map->commit(false); !error.empty())
        return error;
    if (std::string error = m_overlay->commit(false); !error.empty())
        return error;
    TemporaryFile svg(m_folder + "/" + kMaskedPicture);
    const std::string text = maskedSvg();
    int e = svg.fd() < 0 ? svg.openError() : svg.append(text.data(), text.size());
    if (e == 0)
        e = svg.finish(false);
    if (e == 0)
        e = svg.commit(false);
    return e == 0 ? std::string() : "cannot write " + m_folder + "/" + kMaskedPicture + ": " + std::strerror(e);
}
