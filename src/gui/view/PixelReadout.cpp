#include "view/PixelReadout.h"

#include <algorithm>

#include "app/Strings.h"
#include "store/DisplaySnapshot.h"

namespace {

// The pixel of a live slot at (x, y), or null.
const uint8_t* pixelAt(int slot, int64_t x, int64_t y)
{
    if (!SnapshotSlotIsLive(slot) || x >= DisplaySnapshot.width[slot] || y >= DisplaySnapshot.height[slot])
        return nullptr;
    return DisplaySnapshot.image(slot).row(y) + x * DisplaySnapshot.bytesPerPixel[slot];
}

// Red, green, blue, as the pane shows them.
QString imageValue(int slot, int64_t x, int64_t y)
{
    const uint8_t* pixel = pixelAt(slot, x, y);
    if (pixel == nullptr)
        return QString::fromUtf8(ui::kReadoutNone);
    const int last = DisplaySnapshot.bytesPerPixel[slot] - 1;
    return QStringLiteral("%1,%2,%3").arg(pixel[std::min(2, last)]).arg(pixel[std::min(1, last)]).arg(pixel[0]);
}

// Matched when every byte of the map pixel is 1, as the report counts.
QString mapVerdict(int64_t x, int64_t y)
{
    const uint8_t* pixel = DisplaySnapshot.compared == 1 ? pixelAt(SLOT_MAP, x, y) : nullptr;
    if (pixel == nullptr)
        return QString::fromUtf8(ui::kReadoutNone);
    const uint8_t* end = pixel + DisplaySnapshot.bytesPerPixel[SLOT_MAP];
    const bool matched = std::all_of(pixel, end, [](uint8_t byte) { return byte == 1; });
    return QString::fromUtf8(matched ? ui::kReadoutMatched : ui::kReadoutUnmatched);
}

} // namespace

QString PixelReadoutText(int64_t x, int64_t y)
{
    return QString::fromUtf8(ui::kReadout)
        .arg(x)
        .arg(y)
        .arg(imageValue(SLOT_FIRST, x, y), imageValue(SLOT_SECOND, x, y), mapVerdict(x, y));
}
