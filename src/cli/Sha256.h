#pragma once
// SHA-256 (FIPS 180-4), for the digests a run records: of the files that
// approving may copy or remove, so that --approve can tell that a file is
// still the one the run compared, and of what a shard compared (the sorted
// list of entries, the ignore mask's bytes), so that a merge can tell the
// shards of one run from those of another.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Sha256 {
public:
    Sha256();

    void add(const void* bytes, std::size_t count);
    void add(std::string_view text) { add(text.data(), text.size()); }
    // The digest as 64 lower-case hexadecimal digits; adds nothing after it.
    std::string hex();

private:
    void block(const uint8_t* data);

    std::array<uint32_t, 8> m_state;
    std::array<uint8_t, 64> m_pending{};
    std::size_t m_pendingBytes = 0;
    uint64_t m_totalBytes = 0;
};

// SHA-256 of `text`, in hexadecimal.
std::string Sha256Hex(std::string_view text);

// A file's size in bytes and its SHA-256, as a run records them.
struct FileDigest {
    int64_t bytes = 0;
    std::string sha256;
    bool operator==(const FileDigest&) const = default;
};

// The digest of the regular file at `path` (a symbolic link followed), or
// nothing when it cannot be read; `error` then says why.
std::optional<FileDigest> DigestFile(const std::string& path, std::string& error);

// The digest of a file's bytes, or empty when it cannot be read.
std::string FileSha256(const std::string& path);
