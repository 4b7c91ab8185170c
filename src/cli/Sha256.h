#pragma once
// SHA-256, for the digests a shard records of what it compared (the sorted
// list of entries, the ignore mask's bytes), so that a merge can tell the
// shards of one run from those of another.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class Sha256 {
public:
    Sha256();
    void add(const void* bytes, std::size_t count);
    void add(std::string_view text) { add(text.data(), text.size()); }
    // The digest as 64 lower-case hexadecimal digits; ends the hashing.
    std::string hex();

private:
    void block(const uint8_t* bytes);

    std::array<uint32_t, 8> m_state;
    std::array<uint8_t, 64> m_pending{};
    std::size_t m_pendingBytes = 0;
    uint64_t m_totalBytes = 0;
};

// The digest of a file's bytes, or empty when it cannot be read.
std::string FileSha256(const std::string& path);
