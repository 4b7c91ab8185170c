// Fuzzes the BMP reader through the document: whatever the file holds, a load
// must not crash, leak, read uninitialised memory or leave the store, the
// snapshot or the wait cursor in a state the rest of the program cannot trust.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "BmpBuilder.h"
#include "FaultInjection.h"
#include "FuzzPlatform.h"
#include "doc/COrtlanDoc.h"
#include "store/DisplaySnapshot.h"
#include "store/ImageStore.h"

namespace {

// Reading a whole buffer costs as much as it holds; larger ones are checked
// at their ends only.
constexpr std::size_t kFullCheckBytes = std::size_t{1} << 20;

unsigned checksum(const uint8_t* pixels, std::size_t bytes)
{
    unsigned sum = 0;
    if (bytes <= kFullCheckBytes) {
        for (std::size_t i = 0; i < bytes; ++i)
            sum += pixels[i];
    } else {
        sum = pixels[0] + pixels[bytes - 1];
    }
    return sum;
}

void checkSlot(const COrtlanDoc& doc, int slot, int loaded)
{
    if (loaded == 1) {
        FuzzCheck(ImageStore.state[slot] == SLOT_LOADED, "a load that succeeded left the slot empty");
        FuzzCheck(ImageStore.pixels[slot] != nullptr, "a loaded slot has no buffer");
        FuzzCheck(ImageStore.width[slot] >= 0 && ImageStore.height[slot] >= 0, "a loaded slot has a negative size");
        FuzzCheck(ImageStore.bytesPerPixel[slot] == 3, "a loaded slot is not 3 bytes a pixel");
        FuzzCheck(int64_t{ImageStore.rowBytes[slot]} == 3 * int64_t{ImageStore.width[slot]}, "row length is not 3 x width");
        FuzzCheck(int64_t{doc.m_nDataSize[slot]} == int64_t{ImageStore.rowBytes[slot]} * ImageStore.height[slot],
                  "buffer size is not rowBytes x height");
        FuzzCheck(DisplaySnapshot.pixels[slot] == ImageStore.pixels[slot], "the snapshot was not retaken");
        const volatile unsigned sink = checksum(ImageStore.pixels[slot], static_cast<std::size_t>(doc.m_nDataSize[slot]));
        (void)sink;
    } else {
        FuzzCheck(ImageStore.state[slot] == SLOT_EMPTY || ImageStore.pixels[slot] != nullptr,
                  "a loaded slot lost its buffer");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    ResetImageStoreForTest();
    ClearSnapshot();
    FuzzPlatform platform;
    {
        COrtlanDoc doc(platform, &platform);
        // A small second image, so that a loaded input also sizes a map.
        {
            MemoryFileOpener second(doc, BmpBytes(3, 2, GradientPixels(3, 2)));
            FuzzCheck(doc.LoadBmpFile(SLOT_SECOND, "second.bmp") == 1, "the fixed second image did not load");
        }
        MemoryFileOpener input(doc, std::vector<uint8_t>(data, data + size));
        for (int run = 0; run < 2; ++run) { // the second run replaces the first run's image
            const int messagesBefore = platform.messages;
            const int loaded = doc.LoadBmpFile(SLOT_FIRST, "input.bmp");
            FuzzCheck(platform.waitDepth == 0, "the wait cursor was left on");
            FuzzCheck(platform.messages - messagesBefore <= 1, "one load showed more than one message");
            FuzzCheck(loaded == 1 || loaded == 0, "LoadBmpFile returned neither 1 nor 0");
            checkSlot(doc, SLOT_FIRST, loaded);
            checkSlot(doc, SLOT_SECOND, 1);
            if (loaded == 1) {
                FuzzCheck(ImageStore.state[SLOT_MAP] == SLOT_LOADED, "no map after both images loaded");
                FuzzCheck(ImageStore.width[SLOT_MAP] <= 3 && ImageStore.height[SLOT_MAP] <= 2, "map larger than the overlap");
            }
        }
    }
    return 0;
}
