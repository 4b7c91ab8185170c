/*
 * Cuts the picture into slices of rows and passes them from a decoder to a reader through a ring
 * of slots. The decoder raises m_decoded and the reader m_released, both under m_mutex, and the
 * distance from m_released to the next slice keeps the decoder within the slots there are. Without
 * a thread the reader runs the same decodeSlice itself. start must succeed before the first call
 * of row.
 */
#include "io/PngRowRing.h"

#include <algorithm>
#include <new>
#include <system_error>

PngRowRing::PngRowRing(PngImageData& data, int64_t width, int64_t height, int64_t rowBytes, const PngRingShape& shape)
    : m_data(data), m_width(width), m_height(height), m_stride(rowBytes + 1)
{
    // The inner min keeps the lower bound from passing the upper one, which std::clamp requires.
    // With the default shape and 1000 rows of 3001 bytes, 15630 is raised to 16384, which gives 5
    // rows a slice, 200 slices and 17 slots.
    const int64_t sliceBytes = std::clamp(height * m_stride / kSlicesWanted, std::min(kSmallestSlice, shape.sliceBytes),
                                          shape.sliceBytes);
    m_rowsPerSlice = std::clamp<int64_t>(sliceBytes / m_stride, 1, height);
    m_slices = (height + m_rowsPerSlice - 1) / m_rowsPerSlice;
    m_slots = std::clamp<int64_t>(shape.ringBytes / (m_rowsPerSlice * m_stride), 2, 64);
}

PngRowRing::~PngRowRing()
{
    {
        // Setting m_stop under the lock keeps the decoder from missing it between its test and its
        // wait. The join below lasts until the slice in hand is done.
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool PngRowRing::start(bool ahead)
{
    // Decoded by the reader, a slice needs only the one before it (its
    // first row's row above): two slots, so that no more memory is touched
    // than the rows in use.
    if (!ahead)
        m_slots = 2;
    try {
        m_ring = RawBytes(static_cast<std::size_t>(m_slots * m_rowsPerSlice * m_stride));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (ahead) {
        try {
            m_thread = std::thread([this] { decodeAhead(); });
        } catch (const std::system_error&) {
            m_slots = 2; // the reader decodes the rows itself, in the first two slots
        }
    }
    return true;
}

void PngRowRing::decodeAhead()
{
    for (int64_t k = 0; k < m_slices; ++k) {
        {
            std::unique_lock lock(m_mutex);
            // Slice k takes over the slot of slice k - m_slots, so that one must be released
            // first: with 17 slots, slice 17 waits for slice 0.
            m_changed.wait(lock, [&] { return m_stop || k - m_released < m_slots; });
            if (m_stop)
                return;
        }
        if (!decodeSlice(k))
            return;
    }
}

bool PngRowRing::decodeSlice(int64_t k)
{
    const int64_t y0 = k * m_rowsPerSlice;
    const int64_t count = std::min(m_rowsPerSlice, m_height - y0);
    // The row above stays in the slot before, which is not written again
    // before this one is handed over.
    const uint8_t* above = k == 0 ? nullptr : slot(k - 1) + (m_rowsPerSlice - 1) * m_stride + 1;
    std::optional<ReadFailure> failure;
    // On the decoding thread, an exception that left decodeAhead would end the program.
    try {
        failure = m_data.nextRows(slot(k), count, m_width, above);
        if (!failure && k == m_slices - 1)
            failure = m_data.finish();
    } catch (const std::bad_alloc&) {
        failure = ReadFailure::Of(DecodeError::PngNoMemory);
    }
    const bool failed = failure.has_value();
    {
        const std::lock_guard lock(m_mutex);
        if (failed)
            m_failure = std::move(failure);
        else
            m_decoded = k + 1;
    }
    m_changed.notify_all();
    return !failed;
}

void PngRowRing::release(int64_t k)
{
    {
        const std::lock_guard lock(m_mutex);
        m_released = k + 1;
    }
    m_changed.notify_all();
}

Expected<const uint8_t*, ReadFailure> PngRowRing::row(int64_t y)
{
    const int64_t k = y / m_rowsPerSlice;
    if (k != m_current) {
        if (m_current >= 0)
            release(m_current);
        m_current = k;
        m_currentReady = false;
    }
    if (!m_currentReady) {
        if (!m_thread.joinable()) {
            while (m_decoded <= k && !m_failure)
                decodeSlice(m_decoded);
        }
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_decoded > k || m_failure; });
        // Decided by m_decoded, not m_failure: a fault in a later slice must not hold back one
        // that is already whole.
        if (m_decoded <= k)
            return Fail(*m_failure);
        m_currentReady = true;
    }
    return slot(k) + (y - k * m_rowsPerSlice) * m_stride + 1;
}
