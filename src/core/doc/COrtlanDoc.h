#pragma once
// The program's one document. It holds no pixels (the image store does): only
// the BMP reader's working values, the compared flag and the buffer sizes. It
// reaches its window only through the Platform it is given.

#include <cstdint>
#include <string>
#include <vector>

#include "bmp/BmpHeaders.h"
#include "platform/Platform.h"
#include "store/ImageStore.h"

class COrtlanDoc {
public:
    // Resets the image store: every slot empty, thresholds 10 and 1.
    explicit COrtlanDoc(Platform& platform);
    // Releases the slot buffers.
    ~COrtlanDoc();
    COrtlanDoc(const COrtlanDoc&) = delete;
    COrtlanDoc& operator=(const COrtlanDoc&) = delete;

    Platform& platform() { return m_platform; }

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
    bool setSlotGeometry(int slot);
    void runAfterLoad(const std::string& path, WaitCursor& cursor);
    void loadFromDialog(int slot);

    Platform& m_platform;
};
