// The BMP reader: an uncompressed 24-bit BMP file, bottom-up or top-down,
// into an image slot of the store.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string_view>

#include "bmp/InputFile.h"
#include "doc/COrtlanDoc.h"
#include "doc/Messages.h"

namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

std::string fileErrorText(const std::string& path)
{
    const std::string_view text = msg::kFileReadError;
    const std::size_t at = text.find("%1");
    return std::string(text.substr(0, at)) + path + std::string(text.substr(at + 2));
}

} // namespace

int COrtlanDoc::LoadBmpFile(int slot, std::string path)
{
    return loadBmp(slot, path) == LoadOutcome::Loaded ? 1 : 0;
}

// Sets the slot's geometry from the headers just read. Sizes are computed in
// 64 bits; false when the row length, the row count or the buffer size does
// not fit a signed 32-bit value (the slot's geometry is then zero, so that no
// such value reaches an allocation, a loop or an image size).
bool COrtlanDoc::setSlotGeometry(int slot)
{
    ImageStore.bytesPerPixel[slot] = 3;
    m_nWidth = m_bmiHeader.biWidth;
    m_nLineBytes = 3 * int64_t{m_nWidth};
    if (m_nLineBytes % 4 != 0)
        m_nLineBytes = (m_nLineBytes / 4) * 4 + 4;
    m_nHeight = m_bmiHeader.biHeight;
    m_nRows = std::llabs(int64_t{m_nHeight});

    // Each factor is checked before the product is formed: two factors just
    // under 2^33 and 2^31 would overflow even 64 bits.
    const int64_t rowBytes = 3 * int64_t{m_nWidth};
    const bool factorsFit = rowBytes >= 0 && rowBytes <= kInt32Max && m_nRows <= kInt32Max;
    const int64_t dataSize = factorsFit ? rowBytes * m_nRows : 0;
    const bool fits = factorsFit && dataSize <= kInt32Max;
    ImageStore.width[slot] = fits ? m_nWidth : 0;
    ImageStore.height[slot] = fits ? static_cast<int32_t>(m_nRows) : 0;
    ImageStore.rowBytes[slot] = fits ? static_cast<int32_t>(rowBytes) : 0;
    m_nDataSize[slot] = fits ? static_cast<int32_t>(dataSize) : 0;
    return fits;
}

COrtlanDoc::LoadOutcome COrtlanDoc::loadBmp(int slot, const std::string& path)
{
    if (slot < 0 || slot >= SLOT_COUNT)
        return LoadOutcome::NotLoaded;

    std::unique_ptr<InputFile> file = CurrentFileOpener().open(path);
    if (!file)
        return LoadOutcome::NotLoaded;

    auto refuse = [&](const char* text) {
        file.reset();
        m_platform.messageBox(text);
        return LoadOutcome::NotLoaded;
    };
    auto abandon = [&]() {
        file.reset();
        m_platform.reportFileError(fileErrorText(path));
        return LoadOutcome::Abandoned;
    };

    const int64_t length = file->length();
    if (length < kFileHeaderBytes)
        return refuse(msg::kFileHeader1);

    uint8_t fileHeader[kFileHeaderBytes] = {};
    const int64_t fileHeaderRead = file->read(fileHeader, kFileHeaderBytes);
    if (fileHeaderRead < 0)
        return abandon();
    if (fileHeaderRead < kFileHeaderBytes)
        return refuse(msg::kFileHeader2);
    m_bmfHeader = DecodeFileHeader(fileHeader);
    if (m_bmfHeader.bfType != kBmpType)
        return refuse(msg::kFileHeader3);

    m_nDataOffset = static_cast<int32_t>(m_bmfHeader.bfOffBits);
    if (length - kFileHeaderBytes < kInfoHeaderBytes)
        return refuse(msg::kInfoHeader1);

    uint8_t infoHeader[kInfoHeaderBytes] = {};
    const int64_t infoHeaderRead = file->read(infoHeader, kInfoHeaderBytes);
    if (infoHeaderRead < 0)
        return abandon();
    if (infoHeaderRead < kInfoHeaderBytes)
        return refuse(msg::kInfoHeader2);
    m_bmiHeader = DecodeInfoHeader(infoHeader);
    if (m_bmiHeader.biBitCount != 24)
        return refuse(msg::kInfoHeaderBitCount);

    // From here on the slot's previous image is gone.
    const bool fits = setSlotGeometry(slot);
    ReleaseSlotBlock(slot);
    if (!fits) {
        ImageStore.state[slot] = SLOT_EMPTY;
        return refuse(msg::kOutOfMemory);
    }
    if (AllocSlotBuffer(slot) == 0) {
        ImageStore.state[slot] = SLOT_EMPTY;
        return LoadOutcome::NotLoaded;
    }

    WaitCursor cursor(m_platform);
    const int64_t rowBytes = ImageStore.rowBytes[slot];
    uint8_t* const pixels = ImageStore.pixels[slot];
    // Only stored rows 0 .. storedEnd - 1 start before the end of the file. The
    // others would read nothing: they stay zero, as the fresh buffer holds
    // them, without a seek or a read, so a tiny file claiming millions of
    // rows loads at once. Rows of zero bytes are not read at all.
    const int64_t storedEnd = rowBytes == 0 || length <= m_nDataOffset
                                  ? 0
                                  : std::min(m_nRows, (length - m_nDataOffset + m_nLineBytes - 1) / m_nLineBytes);
    // Buffer row 0 is the top row of the picture: the last stored row of a
    // bottom-up file (positive height), the first of a top-down one.
    const bool bottomUp = m_nHeight > 0;
    const int64_t firstRow = bottomUp ? m_nRows - storedEnd : 0;
    const int64_t endRow = bottomUp ? m_nRows : storedEnd;
    for (int64_t i = firstRow; i < endRow; ++i) {
        const int64_t storedRow = bottomUp ? m_nRows - 1 - i : i;
        const int64_t position = int64_t{m_nDataOffset} + storedRow * m_nLineBytes;
        // A short read (a file that ends inside the row) is no error either.
        if (!file->seek(position) || file->read(pixels + i * rowBytes, rowBytes) < 0) {
            ReleaseSlotBlock(slot);
            ImageStore.state[slot] = SLOT_EMPTY;
            cursor.end();
            return abandon();
        }
    }
    file.reset();

    m_bCompared = 0;
    ImageStore.state[slot] = SLOT_LOADED;
    PrepareComparisonMap();
    runAfterLoad(path, cursor);
    return LoadOutcome::Loaded;
}
