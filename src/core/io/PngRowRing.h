#pragma once
// The plain rows of a non-interlaced PNG decoded ahead of the reader on a
// thread of their own, into a bounded ring of slices of rows: the file's
// reading, inflating and unfiltering overlap the reader's work, and memory
// stays a few slices whatever the picture's height. The last slice is handed
// over only once the whole file has passed its checks (every IDAT's CRC, the
// Adler-32, IEND), so that a reader that reads every row learns of a fault
// anywhere in the file.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/RawBytes.h"
#include "io/PngImageData.h"

struct PngRingShape {
    int64_t sliceBytes = int64_t{64} << 10; // the inflated bytes of a slice, at least one row
    int64_t ringBytes = int64_t{256} << 10;  // of all slices together, at least two slices
};

// A small picture's slices are a kSlicesWanted-th of it, down to
// kSmallestSlice: a few pages each, so that its rows touch little fresh
// memory (on a picture of a few megabytes that is a good part of the time).
inline constexpr int64_t kSlicesWanted = 192;
inline constexpr int64_t kSmallestSlice = int64_t{16} << 10;

class PngRowRing {
public:
    PngRowRing(PngImageData& data, int64_t width, int64_t height, int64_t rowBytes, const PngRingShape& shape);
    ~PngRowRing();
    PngRowRing(const PngRowRing&) = delete;
    PngRowRing& operator=(const PngRowRing&) = delete;

    // Allocates the ring and, when `ahead`, starts the decoding thread (the
    // rows are decoded on the reader's thread as it asks for them when no
    // thread can be had, or without `ahead`). False when there is no memory.
    bool start(bool ahead);
    // The plain row y, its bytes after its filter byte, or why not. Rows
    // are asked for in order; the row holds until a row of another slice is
    // asked for.
    Expected<const uint8_t*, ReadFailure> row(int64_t y);

private:
    void decodeAhead();
    // Decodes slice k into its slot and hands it over, or records why not.
    // False when it failed.
    bool decodeSlice(int64_t k);
    uint8_t* slot(int64_t k) { return m_ring.data() + (k % m_slots) * m_rowsPerSlice * m_stride; }
    void release(int64_t k);

    PngImageData& m_data;
    const int64_t m_width;
    const int64_t m_height;
    const int64_t m_stride; // a row's bytes with its filter byte
    int64_t m_rowsPerSlice = 1;
    int64_t m_slices = 0;
    int64_t m_slots = 2;
    RawBytes m_ring;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    int64_t m_decoded = 0;  // slices handed over
    int64_t m_released = 0; // slices the reader is done with
    std::optional<ReadFailure> m_failure;
    bool m_stop = false;
    std::thread m_thread;

    int64_t m_current = -1; // the reader's slice
    bool m_currentReady = false; // and whether it has been handed over
};
