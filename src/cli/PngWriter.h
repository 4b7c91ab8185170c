#pragma once
// Writes a picture as a PNG file, a block of rows at a time in row order,
// so the picture is never held whole. Like the BMP writer it builds the file
// under a temporary name and renames it into place only when complete.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "encode/PngEncoder.h"

class PngFileWriter final : public PngEncoder::Sink {
public:
    // A width x height picture of `channels` (3 or 4) bytes a pixel, blue
    // first, for `path`. A failure is kept in error().
    PngFileWriter(std::string path, int32_t width, int32_t height, int channels);
    // A picture of 3-byte pixels of at most four colours, written with a
    // palette and its alphas, if given (PngEncoder's).
    PngFileWriter(std::string path, int32_t width, int32_t height, const std::vector<PngEncoder::Colour>& palette,
                  const std::vector<uint8_t>& alphas = {});
    ~PngFileWriter() override;

    // The next `count` rows, `stride` bytes apart. Does nothing once a write
    // has failed.
    void writeRows(const uint8_t* rows, int64_t count, int64_t stride);
    // For a palette picture: rows of palette indices, one byte a pixel.
    void writeIndexRows(const uint8_t* rows, int64_t count, int64_t stride);

    // Makes the file durable (unless `sync` is false) and renames it into
    // place. Returns an empty string on success, otherwise a sentence saying
    // what failed (naming the path).
    std::string commit(bool sync = true);

    std::string error() const;

    // The encoder's bytes, buffered.
    int write(const void* bytes, std::size_t count) override;

private:
    // Whether the file could be begun; otherwise error() says why.
    bool begin(int32_t width, int32_t height);
    int flush();
    // Keeps the encoder's failure to hand its bytes on, if there was one.
    void keepSinkError();

    std::string m_path;
    std::string m_refusal; // why the picture cannot be a PNG file at all
    std::unique_ptr<AtomicFile> m_file;
    std::vector<uint8_t> m_buffer; // bytes not yet handed to the file
    std::unique_ptr<PngEncoder> m_encoder;
};

// Whether `path` names a PNG file by its extension (any case).
bool HasPngExtension(const std::string& path);
