#pragma once
// A picture of the comparison written to a file as the pass goes: the map
// pane's picture (white matched, black not; or in three states) or the masked
// pane's (the first image with every unmatched pixel grey). Pixels an ignore
// mask leaves out are blue in the map and as in the first image in the masked
// picture. A name ending in ".png" (any case) makes a PNG file, any other a
// 24-bit BMP. Each worker renders its blocks into rows of its own; a BMP
// takes them at their place in the file at once, a PNG in row order.

#include <memory>
#include <string>
#include <vector>

#include "BmpWriter.h"
#include "ComparisonPicture.h"
#include "PngWriter.h"
#include "stream/ComparePass.h"

class PictureOutput final : public PassObserver {
public:
    using Kind = PictureKind;

    PictureOutput(std::string path, Kind kind, MapStyle style = MapStyle::Plain);

    // A BMP file holds at most 4 GiB; a PNG holds any size the pass compares.
    std::string refusal(int32_t mapWidth, int32_t mapHeight, int32_t bytesPerPixel) const override;
    void onStart(int32_t mapWidth, int32_t mapHeight, int workers) override;
    void onBlock(const RowBlock& block, int worker) override;
    bool inOrder() const override { return m_png; }
    void onBlockInOrder(const RowBlock& block, int worker) override;

    // Puts the finished file in place (synced unless `sync` is false).
    // Returns an empty string, or what failed; also when the pass never
    // started.
    std::string finish(bool sync = true);

private:
    std::string m_path;
    PictureStyle m_style;
    bool m_png;
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::unique_ptr<BmpFileWriter> m_bmp;
    std::unique_ptr<PngFileWriter> m_pngWriter; // made at the first block, which knows the pixel size
    std::vector<std::vector<uint8_t>> m_lines; // one block of rendered rows per worker
};
