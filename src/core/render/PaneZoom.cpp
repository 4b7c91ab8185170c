#include "render/PaneZoom.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace {

// The largest power of two zoom (at most `largestLog2`) at which `length`
// image pixels take at most `room` device pixels; kMinZoomLog2 when none does.
int largestFittingLog2(int64_t length, int64_t room, int largestLog2)
{
    for (int log2 = largestLog2; log2 > kMinZoomLog2; --log2)
        if (PaneZoom{log2}.deviceLength(length) <= room)
            return log2;
    return kMinZoomLog2;
}

} // namespace

PaneZoom PaneZoom::Ratio(int64_t devicePixels, int64_t imagePixels)
{
    const int64_t common = std::gcd(devicePixels, imagePixels);
    devicePixels /= common;
    imagePixels /= common;
    if (imagePixels == 1 && std::has_single_bit(static_cast<uint64_t>(devicePixels)))
        return PaneZoom{std::countr_zero(static_cast<uint64_t>(devicePixels))};
    if (devicePixels == 1 && std::has_single_bit(static_cast<uint64_t>(imagePixels)))
        return PaneZoom{-std::countr_zero(static_cast<uint64_t>(imagePixels))};
    // The power of two below: 2^log2 < devicePixels / imagePixels.
    int log2 = 0;
    if (devicePixels > imagePixels)
        while ((imagePixels << (log2 + 1)) < devicePixels)
            ++log2;
    else
        while ((devicePixels << -log2) < imagePixels)
            --log2;
    return PaneZoom{log2, devicePixels, imagePixels};
}

void ImagePositions(PaneZoom zoom, int64_t first, int count, int32_t* positions)
{
    if (count < 0)
        return;
    if (zoom.isPowerOfTwo()) {
        for (int i = 0; i <= count; ++i)
            positions[i] = static_cast<int32_t>(zoom.imageAt(first + i));
        return;
    }
    // position = floor(device * image / devices), carried from one device
    // pixel to the next as a whole part and a remainder.
    const int64_t devices = zoom.devicePixels;
    const int64_t step = zoom.imagePixels / devices;
    const int64_t extra = zoom.imagePixels % devices;
    int64_t position = zoom.imageAt(first);
    int64_t remainder = static_cast<int64_t>(static_cast<__int128>(first) * zoom.imagePixels % devices);
    for (int i = 0; i <= count; ++i) {
        positions[i] = static_cast<int32_t>(position);
        position += step;
        remainder += extra;
        if (remainder >= devices) {
            ++position;
            remainder -= devices;
        }
    }
}

PaneZoom FittingZoom(int64_t width, int64_t height, int64_t roomWidth, int64_t roomHeight, int largestLog2)
{
    largestLog2 = std::clamp(largestLog2, kMinZoomLog2, kMaxZoomLog2);
    // The direction that is shorter for its room decides: room / length.
    int64_t room = 1;
    int64_t length = 0;
    if (width > 0 && (height <= 0 || roomWidth * height <= roomHeight * width)) {
        room = roomWidth;
        length = width;
    } else if (height > 0) {
        room = roomHeight;
        length = height;
    }
    if (length == 0)
        return PaneZoom{largestLog2};
    if (room <= 0 || PaneZoom{kMinZoomLog2}.deviceLength(length) > room)
        return PaneZoom{kMinZoomLog2};
    const int below = largestFittingLog2(length, room, largestLog2);
    if (below == largestLog2)
        return PaneZoom{below};
    // Between 1/64 and the largest power: room / length exactly. The other
    // direction, shorter for its own room, rounds up to at most that room.
    return PaneZoom::Ratio(room, length);
}

PaneZoom ZoomForRegion(int64_t width, int64_t height, int64_t roomWidth, int64_t roomHeight, PaneZoom current)
{
    const int64_t longest = std::max(width, height);
    if (current.deviceLength(longest) >= kRegionSmallDevice)
        return current;
    int log2 = kRegionZoomLog2;
    while (log2 > current.log2 &&
           (PaneZoom{log2}.deviceLength(width) > roomWidth / 2 || PaneZoom{log2}.deviceLength(height) > roomHeight / 2))
        --log2;
    // Never further out than it was.
    return log2 > current.log2 ? PaneZoom{log2} : current;
}
