#pragma once
// A picture of the comparison written to a file as the pass goes: the map
// pane's picture (white matched, black not; or in three states) or the masked
// pane's (the first image with every unmatched pixel grey). Pixels an ignore
// mask leaves out are blue in the map and as in the first image in the masked
// picture. Each worker renders its blocks into rows of its own and writes
// them at their place in the file.

#include <memory>
#include <string>
#include <vector>

#include "BmpWriter.h"
#include "CompareOptions.h"
#include "stream/ComparePass.h"

class PictureOutput final : public PassObserver {
public:
    enum class Kind { Map, Masked };

    PictureOutput(std::string path, Kind kind, MapStyle style = MapStyle::Plain);

    void onStart(int32_t mapWidth, int32_t mapHeight, int workers) override;
    void onBlock(const RowBlock& block, int worker) override;

    // Puts the finished file in place (synced unless `sync` is false).
    // Returns an empty string, or what failed; also when the pass never
    // started.
    std::string finish(bool sync = true);

private:
    std::string m_path;
    Kind m_kind;
    MapStyle m_style;
    std::unique_ptr<BmpFileWriter> m_writer;
    std::vector<std::vector<uint8_t>> m_lines; // one block of file rows per worker
};
