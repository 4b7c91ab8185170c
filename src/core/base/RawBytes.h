#pragma once
// Bytes that are written before they are read: allocated without zeroing
// them first (a std::vector would), for buffers that are filled as they are
// used.

#include <cstddef>
#include <cstdint>
#include <memory>

class RawBytes {
public:
    RawBytes() = default;
    // Throws std::bad_alloc as new does.
    explicit RawBytes(std::size_t size) : m_data(new uint8_t[size]), m_size(size) {}

    uint8_t* data() { return m_data.get(); }
    const uint8_t* data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

private:
    std::unique_ptr<uint8_t[]> m_data;
    std::size_t m_size = 0;
};
