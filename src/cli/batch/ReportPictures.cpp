/*
 * Makes the report pictures of one pair while its rows are compared. onStart sets up a buffer pair
 * for each worker, onBlock renders a block into its worker's buffers, and onBlockInOrder passes
 * those buffers on to the PNG writers and the thumbnails. A worker's buffers hold one block at a
 * time, so each block must be handed on before the same worker renders another. finish comes last:
 * it cuts the thumbnails, commits the PNG files and writes the SVG that lays the overlay over the
 * first image.
 */
#include "batch/ReportPictures.h"

#include <cstring>

#include "AtomicFile.h"
#include "Utf8Text.h"
#include "render/MapStyles.h"

// `first` is only linked to, from the SVG; nothing here opens or writes that file.
ReportPictures::ReportPictures(std::string folder, std::string first, int32_t firstWidth, int32_t firstHeight,
                               bool exact)
    : m_folder(std::move(folder)), m_first(std::move(first)), m_firstWidth(firstWidth), m_firstHeight(firstHeight),
      m_exact(exact)
{
}

void ReportPictures::onStart(int32_t mapWidth, int32_t mapHeight, int workers)
{
    m_width = mapWidth;
    m_height = mapHeight;
    // A worker's number is its index here, so it must be below `workers`. Each worker writes only
    // its own slot, which lets onBlock do without a lock.
    m_rendered.assign(static_cast<std::size_t>(workers), {});
}

void ReportPictures::onBlock(const RowBlock& block, int worker)
{
    Rendered& r = m_rendered[static_cast<std::size_t>(worker)];
    // One byte of palette index per pixel: 64 rows of 1000 pixels take 64000 bytes.
    const auto bytes = static_cast<std::size_t>(block.count * m_width);
    r.map.resize(bytes);
    r.overlay.resize(bytes);
    for (int64_t i = 0; i < block.count; ++i)
        RenderThreeStateIndices(block, i, m_exact, r.map.data() + i * m_width);
    // The two buffers are separate vectors, so the promise of no overlap holds and the compiler
    // may vectorise the loop.
    const uint8_t* __restrict map = r.map.data();
    uint8_t* __restrict overlay = r.overlay.data();
    // Gives 1 for an unmatched pixel and 0 for the others, so OverlayPalette and OverlayAlphas
    // must keep their entries in that order.
    for (std::size_t p = 0; p < bytes; ++p)
        overlay[p] = map[p] == kUnmatchedIndex;
}

void ReportPictures::onBlockInOrder(const RowBlock& block, int worker)
{
    const int channels = block.bytesPerPixel;
    // Made with the first block, because the bytes per pixel are known only from a block. If no
    // block comes, m_map stays null and finish reports it.
    if (!m_map) {
        m_map = std::make_unique<PngFileWriter>(m_folder + "/" + kMapPicture, m_width, m_height, ThreeStatePalette());
        m_overlay = std::make_unique<PngFileWriter>(m_folder + "/" + kMaskOverlay, m_width, m_height,
                                                    OverlayPalette(), OverlayAlphas());
        m_thumbnails = {Thumbnail(m_width, m_height, channels), Thumbnail(m_width, m_height, channels),
                        Thumbnail(m_width, m_height, 1, Thumbnail::Kind::Smallest)};
    }
    const Rendered& r = m_rendered[static_cast<std::size_t>(worker)];
    m_map->writeIndexRows(r.map.data(), block.count, m_width);
    m_overlay->writeIndexRows(r.overlay.data(), block.count, m_width);
    for (int64_t i = 0; i < block.count; ++i) {
        // firstRow takes the row's number in the whole map, the second image and the map buffer
        // its place in the block: with y0 = 128 and i = 3 these are 131 and 3.
        const int64_t y = block.y0 + i;
        m_thumbnails[0].addRow(y, block.firstRow(y));
        m_thumbnails[1].addRow(y, block.second.row(i));
        m_thumbnails[2].addRow(y, r.map.data() + i * m_width);
    }
}

// The map's thumbnail in its colours, and the masked picture's made from
// the first image's: grey wherever a square of the map holds an unmatched
// pixel.
std::string ReportPictures::writeMapThumbnails(const ThumbnailWindow& window) const
{
    const Thumbnail& first = m_thumbnails[0];
    // Cut with the first thumbnail's width, which relies on the map's thumbnail being shrunk to
    // the same size; both are made from m_width by m_height.
    const std::vector<uint8_t> indices = CutWindow(m_thumbnails[2].pixels(), first.width(), 1, window);
    const std::vector<PngEncoder::Colour> palette = ThreeStatePalette();
    std::vector<uint8_t> map(indices.size() * 3);
    const int channels = first.channels();
    std::vector<uint8_t> masked = CutWindow(first.pixels(), first.width(), channels, window);
    for (std::size_t p = 0; p < indices.size(); ++p) {
        std::memcpy(&map[3 * p], palette[indices[p]].data(), 3);
        if (indices[p] != kUnmatchedIndex)
            continue;
        uint8_t* pixel = masked.data() + p * static_cast<std::size_t>(channels);
        // Writes three colour bytes, so the images must have at least 3 channels. With a fourth,
        // the alpha is made opaque so that the grey shows even where the first image is
        // transparent.
        pixel[0] = pixel[1] = pixel[2] = 128;
        if (channels == 4)
            pixel[3] = 255;
    }
    if (std::string error = WriteThumbnail(m_folder + "/" + kMapThumbnail, map, window.width, window.height, 3);
        !error.empty())
        return error;
    return WriteThumbnail(m_folder + "/" + kMaskedThumbnail, masked, window.width, window.height, channels);
}

// The first image at its own size in the compared area's frame, cut to that
// area, and the grey of the unmatched pixels over it; pixels shown as they
// are, never smoothed.
std::string ReportPictures::maskedSvg() const
{
    const std::string w = std::to_string(m_width), h = std::to_string(m_height);
    // The view box has the map's size while the first image keeps its own, so whatever reaches
    // beyond the map is cut off. Without preserveAspectRatio set to none, an image could be fitted
    // inside its box and the overlay would no longer lie pixel on pixel.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w +
           " " + h + "\" style=\"image-rendering:pixelated\">\n<image href=\"" + MarkupText(m_first) +
           "\" x=\"0\" y=\"0\" width=\"" + std::to_string(m_firstWidth) + "\" height=\"" +
           std::to_string(m_firstHeight) + "\" preserveAspectRatio=\"none\"/>\n<image href=\"" + kMaskOverlay +
           "\" x=\"0\" y=\"0\" width=\"" + w + "\" height=\"" + h + "\" preserveAspectRatio=\"none\"/>\n</svg>\n";
}

std::string ReportPictures::finish(int64_t focusX, int64_t focusY)
{
    if (!m_map)
        return "the pictures were not made";
    // One window serves all four thumbnails, so that they show the same part of the pair around
    // the focus.
    const ThumbnailWindow window = ThumbnailWindowAround(m_thumbnails[0].layout(), focusX, focusY);
    const char* names[] = {kFirstThumbnail, kSecondThumbnail};
    for (std::size_t i = 0; i < 2; ++i) {
        const Thumbnail& t = m_thumbnails[i];
        if (std::string error = WriteThumbnail(m_folder + "/" + names[i], CutWindow(t.pixels(), t.width(), t.channels(), window),
                                               window.width, window.height, t.channels());
            !error.empty())
            return error;
    }
    if (std::string error = writeMapThumbnails(window); !error.empty())
        return error;
    // The PNG files are committed before the SVG is written, so the overlay it links to is there
    // by then.
    if (std::string error = m_map->commit(false); !error.empty())
        return error;
    if (std::string error = m_overlay->commit(false); !error.empty())
        return error;
    return WriteFileAtomically(m_folder + "/" + kMaskedPicture, maskedSvg(), false);
}
