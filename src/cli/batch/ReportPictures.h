#pragma once
// The pictures of one differing pair for the HTML report, made by a pass of
// their own over the pair: the three-state map and the masked picture as
// full-size PNG files, and thumbnails of the first image, the second, the
// map and the masked picture, all of the compared area.

#include <memory>
#include <string>
#include <vector>

#include "ComparisonPicture.h"
#include "PngWriter.h"
#include "batch/Thumbnail.h"
#include "stream/ComparePass.h"

// The files, in the pair's folder.
inline constexpr char kMapPicture[] = "map.png";
inline constexpr char kMaskedPicture[] = "masked.png";
inline constexpr char kFirstThumbnail[] = "first-small.png";
inline constexpr char kSecondThumbnail[] = "second-small.png";
inline constexpr char kMapThumbnail[] = "map-small.png";
inline constexpr char kMaskedThumbnail[] = "masked-small.png";

class ReportPictures final : public PassObserver {
public:
    explicit ReportPictures(std::string folder);

    void onStart(int32_t mapWidth, int32_t mapHeight, int workers) override;
    void onBlock(const RowBlock& block, int worker) override;
    bool inOrder() const override { return true; }
    void onBlockInOrder(const RowBlock& block, int worker) override;

    // Writes the thumbnails and puts the full-size files in place: empty,
    // or what failed.
    std::string finish();

private:
    struct Rendered {
        std::vector<uint8_t> map;
        std::vector<uint8_t> masked;
    };

    std::string m_folder;
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<Rendered> m_rendered; // one block of rows per worker
    std::unique_ptr<PngFileWriter> m_map;
    std::unique_ptr<PngFileWriter> m_masked;
    std::vector<Thumbnail> m_thumbnails; // first, second, map, masked
};
