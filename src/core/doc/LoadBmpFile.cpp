// The document's BMP load: the reader's checks and rows, into an image slot
// of the store, with the messages and the after-load sequence.

#include <cstdint>
#include <string>

#include "io/BmpReader.h"
#include "doc/COrtlanDoc.h"

int COrtlanDoc::LoadBmpFile(int slot, std::string path)
{
    return loadBmp(slot, path) == LoadOutcome::Loaded ? 1 : 0;
}

// Sets the slot's geometry from the layout just read. False when the row
// length, the row count or the buffer size does not fit a signed 32-bit
// value (the slot's geometry is then zero, so that no such value reaches an
// allocation, a loop or an image size).
bool COrtlanDoc::setSlotGeometry(int slot, const BmpLayout& layout)
{
    ImageStore.bytesPerPixel[slot] = 3;
    m_nWidth = layout.width;
    m_nLineBytes = layout.lineBytes;
    m_nHeight = layout.heightField;
    m_nRows = layout.rows;

    const bool fits = layout.fits();
    ImageStore.width[slot] = fits ? layout.width : 0;
    ImageStore.height[slot] = fits ? static_cast<int32_t>(layout.rows) : 0;
    ImageStore.rowBytes[slot] = fits ? static_cast<int32_t>(layout.rowBytes) : 0;
    m_nDataSize[slot] = fits ? static_cast<int32_t>(layout.bufferBytes()) : 0;
    return fits;
}

COrtlanDoc::LoadOutcome COrtlanDoc::loadBmp(int slot, const std::string& path)
{
    if (slot < 0 || slot >= SLOT_COUNT)
        return LoadOutcome::NotLoaded;

    BmpHeaders headers;
    auto reader = BmpReader::Open(path, *m_opener, &headers);
    // The reader's working values: those of the last file whose headers were read.
    if (headers.fileRead)
        m_bmfHeader = headers.file;
    if (headers.fileRead && headers.file.bfType == kBmpType)
        m_nDataOffset = static_cast<int32_t>(headers.file.bfOffBits);
    if (headers.infoRead)
        m_bmiHeader = headers.info;
    if (!reader) {
        const DecodeError error = reader.error().error;
        if (error == DecodeError::ReadError) {
            m_platform.reportFileError(FileReadErrorText(path));
            return LoadOutcome::Abandoned;
        }
        // A file that cannot be opened is refused without a word.
        if (const char* text = DecodeErrorMessage(error))
            m_platform.messageBox(text);
        return LoadOutcome::NotLoaded;
    }

    // From here on the slot's previous image is gone.
    const bool fits = setSlotGeometry(slot, reader->layout());
    ReleaseSlotBlock(slot, *m_allocator);
    if (!fits) {
        ImageStore.state[slot] = SLOT_EMPTY;
        m_platform.messageBox(DecodeErrorMessage(DecodeError::NoMemory));
        return LoadOutcome::NotLoaded;
    }
    if (AllocSlotBuffer(slot) == 0) {
        ImageStore.state[slot] = SLOT_EMPTY;
        return LoadOutcome::NotLoaded;
    }

    WaitCursor cursor(m_platform);
    if (!reader->ReadPicture(ImageStore.pixels[slot])) {
        ReleaseSlotBlock(slot, *m_allocator);
        ImageStore.state[slot] = SLOT_EMPTY;
        cursor.end();
        m_platform.reportFileError(FileReadErrorText(path));
        return LoadOutcome::Abandoned;
    }

    m_bCompared = 0;
    ImageStore.state[slot] = SLOT_LOADED;
    PrepareComparisonMap();
    runAfterLoad(path, cursor);
    return LoadOutcome::Loaded;
}
