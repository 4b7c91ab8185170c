#pragma once
// Writes a picture as an uncompressed 24-bit bottom-up BMP file, a block of
// rows at a time, each at its place in the file, so the picture is never held
// whole and several threads may write different rows at once.
//
// The file is built under a temporary name in the destination folder, synced,
// and renamed into place only when every write succeeded, so a failure leaves
// neither a partial file nor the temporary behind, and an existing file at
// the destination is replaced whole or not at all.

#include <cstdint>
#include <memory>
#include <string>

#include "AtomicFile.h"

class BmpFileWriter {
public:
    // Starts a width x height picture for `path`. A failure is kept in error().
    BmpFileWriter(std::string path, int32_t width, int32_t height);
    // Why a width x height picture cannot be a BMP file (no pixels, or more
    // bytes than the file header's 32-bit size holds), or an empty string.
    static std::string Refusal(const std::string& path, int32_t width, int32_t height);
    ~BmpFileWriter();
    BmpFileWriter(const BmpFileWriter&) = delete;
    BmpFileWriter& operator=(const BmpFileWriter&) = delete;

    // The bytes of one stored row: 3 * width raised to a multiple of 4.
    int64_t lineBytes() const { return m_lineBytes; }

    // Writes picture rows [y0, y0 + count) (y = 0 the top row). `lines` holds
    // them as the file stores them: lineBytes() apart, the bottom row first,
    // each with its fill bytes. Does nothing once a write has failed.
    void writeLines(int64_t y0, int64_t count, const uint8_t* lines);

    // Makes the file durable (unless `sync` is false) and renames it into
    // place. Returns an empty string on success, otherwise a sentence saying
    // what failed (naming the path).
    std::string commit(bool sync = true);

    // The first failure so far, as commit() would report it; empty if none.
    std::string error() const;

private:
    std::string m_path;
    int32_t m_height;
    int64_t m_lineBytes;
    std::string m_refusal; // why the picture cannot be a BMP file at all
    std::unique_ptr<AtomicFile> m_file;
};
