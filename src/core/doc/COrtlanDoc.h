#pragma once
// The program's one document. It holds no pixels (the image store does): only
// the BMP reader's working values, the compared flag and the buffer sizes. It
// reaches the user only through the Platform it is given, and the panes only
// through the PaneRefresh, if it is given one. Reading, comparing and
// counting are the library's; the document keeps the store, the messages and
// the order of the calls.

#include <cstdint>
#include <string>
#include <vector>

#include "io/BmpHeaders.h"
#include "io/BmpReader.h"
#include "io/InputFile.h"
#include "platform/PaneRefresh.h"
#include "platform/Platform.h"
#include "store/ImageStore.h"
#include "store/PixelAllocator.h"

class COrtlanDoc {
public:
    // Resets the image store: every slot empty, the default thresholds.
    explicit COrtlanDoc(Platform& platform, PaneRefresh* panes = nullptr);
    // Releases the slot buffers.
    ~COrtlanDoc();
    COrtlanDoc(const COrtlanDoc&) = delete;
    COrtlanDoc& operator=(const COrtlanDoc&) = delete;

    Platform& platform() { return m_platform; }
    // The panes, or null when there are none to refresh.
    PaneRefresh* panes() { return m_panes; }

    // Where files and pixel blocks come from: the system's unless a caller
    // (a test) hands in its own, which must outlive its use by the document.
    void SetFileOpener(FileOpener& opener) { m_opener = &opener; }
    void SetPixelAllocator(PixelAllocator& allocator) { m_allocator = &allocator; }

    // --- image store ---
    int AllocSlotBuffer(int slot);
    void FreeSlotBuffers();
    void PrepareComparisonMap();

    // --- BMP reader: 1 = loaded (the after-load sequence has run), 0 = not ---
    int LoadBmpFile(int slot, std::string path);

    // --- loading commands ---
    void OnFileOpen();
    void OnFileOpen2();
    // Loads the first of `paths` that loads into `slot`; the rest are not opened.
    void LoadDroppedFiles(const std::vector<std::string>& paths, int slot);

    // --- compare and result commands ---
    void OnCompareSimple();
    void OnCompareFuzzy1();
    void OnCompareFuzzy2();
    void OnCompareResult();
    // Whether 結果 is enabled: exactly while m_bCompared is 1.
    bool OnUpdateCompareResult() const;

    // --- settings ---
    void OnFileSetting();

    // The reader's working values: those of the last file whose headers were read.
    BITMAPFILEHEADER m_bmfHeader{};
    BITMAPINFOHEADER m_bmiHeader{};
    int32_t m_nDataOffset = 0;
    // Row length in the file and row count are 64-bit: 3 * width raised to a
    // multiple of 4, and the magnitude of a height of -2^31, need 33 bits.
    int64_t m_nLineBytes = 0;
    int32_t m_nHeight = 0;
    int32_t m_nWidth = 0;
    int64_t m_nRows = 0;

    int32_t m_bCompared = 0;
    int32_t m_nDataSize[SLOT_COUNT] = {};

private:
    enum class LoadOutcome { Loaded, NotLoaded, Abandoned };
    LoadOutcome loadBmp(int slot, const std::string& path);
    bool setSlotGeometry(int slot, const BmpLayout& layout);
    void runAfterLoad(const std::string& path, WaitCursor& cursor);
    void loadFromDialog(int slot);

    Platform& m_platform;
    PaneRefresh* m_panes;
    FileOpener* m_opener = &SystemFileOpener();
    PixelAllocator* m_allocator = &SystemPixelAllocator();
};
