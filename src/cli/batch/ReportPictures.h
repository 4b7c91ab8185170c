#pragma once
// The pictures of one differing pair for the HTML report, made by a pass of
// their own over the pair: the three-state map as a full-size PNG (a
// palette of four colours, cheap to write), the masked picture at full size
// as an SVG that lays a PNG of its grey over the pair's first image (the same
// pixels as --masked writes, without encoding the first image again, which
// would cost more than decoding both images twice), and thumbnails of the
// first image, the second, the map and the masked picture (made from the
// first's and the map's), all of the compared area, cropped alike.

#include <memory>
#include <string>
#include <vector>

#include "ComparisonPicture.h"
#include "PngWriter.h"
#include "batch/Thumbnail.h"
#include "stream/ComparePass.h"

// The files, in the pair's folder.
inline constexpr char kMapPicture[] = "map.png";
inline constexpr char kMaskedPicture[] = "masked.svg";
inline constexpr char kMaskOverlay[] = "masked-overlay.png";
inline constexpr char kFirstThumbnail[] = "first-small.png";
inline constexpr char kSecondThumbnail[] = "second-small.png";
inline constexpr char kMapThumbnail[] = "map-small.png";
inline constexpr char kMaskedThumbnail[] = "masked-small.png";

class ReportPictures final : public PassObserver {
public:
    // `first` names the pair's full-size first image in the folder, of
    // firstWidth x firstHeight pixels; `exact`: the pair is compared with
    // the exact method.
    ReportPictures(std::string folder, std::string first, int32_t firstWidth, int32_t firstHeight, bool exact);

    void onStart(int32_t mapWidth, int32_t mapHeight, int workers) override;
    void onBlock(const RowBlock& block, int worker) override;
    bool inOrder() const override { return true; }
    void onBlockInOrder(const RowBlock& block, int worker) override;

    // Writes the thumbnails, a crop centred on the pixel (focusX, focusY)
    // when the pictures are too tall or wide to show whole, and puts the
    // full-size files in place: empty, or what failed.
    std::string finish(int64_t focusX, int64_t focusY);

private:
    struct Rendered {
        std::vector<uint8_t> map;     // the three-state map's palette indices
        std::vector<uint8_t> overlay; // the masked picture's overlay's
    };

    std::string maskedSvg() const;
    std::string writeMapThumbnails(const ThumbnailWindow& window) const;

    std::string m_folder;
    std::string m_first;
    int32_t m_firstWidth;
    int32_t m_firstHeight;
    bool m_exact;
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<Rendered> m_rendered; // one block of rows per worker
    std::unique_ptr<PngFileWriter> m_map;
    std::unique_ptr<PngFileWriter> m_overlay;
    std::vector<Thumbnail> m_thumbnails; // first, second, map
};
