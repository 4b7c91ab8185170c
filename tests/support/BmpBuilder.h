#pragma once
// Tiny BMP files for tests, written to temporary files that remove themselves.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One pixel as the file stores it: blue, green, red.
struct Bgr {
    uint8_t b, g, r;
    bool operator==(const Bgr&) const = default;
};

struct BmpOptions {
    bool topDown = false;              // negative height: rows stored top to bottom
    uint16_t bitCount = 24;
    uint32_t infoHeaderSize = 40;      // bytes written for the info header (at least 40)
    std::optional<uint32_t> offBits;   // default: right after the info header
    std::optional<uint32_t> infoSizeField; // biSize as written, when it differs from infoHeaderSize
    std::optional<int32_t> widthField; // header values that differ from the pixels given
    std::optional<int32_t> heightField;
    uint32_t compression = 0;
    std::optional<std::size_t> cutAt;  // truncate the file to this many bytes

    BmpOptions& withTopDown(bool v = true) { topDown = v; return *this; }
    BmpOptions& withBitCount(uint16_t v) { bitCount = v; return *this; }
    BmpOptions& withInfoHeaderSize(uint32_t v) { infoHeaderSize = v; return *this; }
    BmpOptions& withOffBits(uint32_t v) { offBits = v; return *this; }
    BmpOptions& withInfoSizeField(uint32_t v) { infoSizeField = v; return *this; }
    BmpOptions& withWidthField(int32_t v) { widthField = v; return *this; }
    BmpOptions& withHeightField(int32_t v) { heightField = v; return *this; }
    BmpOptions& withCompression(uint32_t v) { compression = v; return *this; }
    BmpOptions& withCutAt(std::size_t v) { cutAt = v; return *this; }
};

// The bytes of a BMP of `width` x `height` pixels; `pixels` lists the picture's
// rows top to bottom, left to right (width * height entries).
std::vector<uint8_t> BmpBytes(int width, int height, const std::vector<Bgr>& pixels,
                              const BmpOptions& options = {});

// A picture whose pixel (x, y) is {x, y, x + y} (mod 256) in blue, green, red.
std::vector<Bgr> GradientPixels(int width, int height);

// The gradient with some pixels changed a little, some a lot, and a small
// block moved by one pixel, as real pairs of screenshots differ.
std::vector<Bgr> ChangedPixels(int width, int height, unsigned seed);

// The store's buffer for `pixels`: rows top-down, 3 bytes a pixel, no fill.
std::vector<uint8_t> BufferBytes(const std::vector<Bgr>& pixels);

// A file in a fresh temporary folder, removed with the object.
class TempFile {
public:
    explicit TempFile(const std::vector<uint8_t>& bytes, const std::string& name = "image.bmp");
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return m_path; }
    const std::string& folder() const { return m_folder; }

private:
    std::string m_folder;
    std::string m_path;
};

// A temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const;

private:
    std::string m_path;
};
