/*
 * Builds BMP files in memory for tests, along with the pixel data to fill them, and puts bytes on
 * disk in temporary folders. GradientPixels makes a predictable picture and ChangedPixels derives
 * a repeatable variant from it; both list pixels top row first, the order BmpBytes expects.
 * BmpBytes turns such a list into a file image whose header fields can be overridden to disagree
 * with the data. TempFile and TempDir each own a fresh folder that is deleted with the object, so
 * paths they give out must not outlive it.
 */
#include "BmpBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "base/ByteOrder.h"

namespace {

// The caller must have sized the buffer already: this overwrites bytes from offset at and never
// grows out.
void put16(std::vector<uint8_t>& out, std::size_t at, uint32_t value)
{
    StoreLe16(out.data() + at, value);
}

void put32(std::vector<uint8_t>& out, std::size_t at, uint32_t value)
{
    StoreLe32(out.data() + at, value);
}

std::string makeTempFolder()
{
    // mkdtemp overwrites the X's in place, so pattern must be a writable string and afterwards
    // holds the real folder path.
    std::string pattern = (std::filesystem::temp_directory_path() / "ortlan-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also ends up here, since writing to a failed stream does nothing.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

std::vector<uint8_t> BmpBytes(int width, int height, const std::vector<Bgr>& pixels, const BmpOptions& options)
{
    // Rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes of pixels, stored as 16.
    const std::size_t lineBytes = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    const std::size_t headerBytes = 14 + options.infoHeaderSize;
    const uint32_t offBits = options.offBits.value_or(static_cast<uint32_t>(headerBytes));
    // Rows go at offBits, or right after the headers when offBits points into
    // them or far away (the file then holds no data where offBits says).
    const std::size_t dataStart = offBits >= headerBytes && offBits <= (1u << 20) ? offBits : headerBytes;
    std::vector<uint8_t> out(dataStart + lineBytes * height, 0);

    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, static_cast<uint32_t>(out.size()));
    put32(out, 10, offBits);
    put32(out, 14, options.infoSizeField.value_or(options.infoHeaderSize));
    // The overrides change only the header; the rows below still follow width and height.
    put32(out, 18, static_cast<uint32_t>(options.widthField.value_or(width)));
    put32(out, 22, static_cast<uint32_t>(options.heightField.value_or(options.topDown ? -height : height)));
    put16(out, 26, 1);
    put16(out, 28, options.bitCount);
    put32(out, 30, options.compression);

    for (int y = 0; y < height; ++y) {
        // Without topDown the last picture row is stored first: at height 3, y = 0 goes to stored
        // row 2.
        const int storedRow = options.topDown ? y : height - 1 - y;
        uint8_t* row = out.data() + dataStart + storedRow * lineBytes;
        for (int x = 0; x < width; ++x) {
            const Bgr& p = pixels.at(static_cast<std::size_t>(y) * width + x);
            row[3 * x] = p.b;
            row[3 * x + 1] = p.g;
            row[3 * x + 2] = p.r;
        }
        // Fill bytes are never read; make them loud so a reader that reads them shows it.
        for (std::size_t k = static_cast<std::size_t>(width) * 3; k < lineBytes; ++k)
            row[k] = 0xEE;
    }
    // Cutting comes last, so the size field still states the full length.
    if (options.cutAt)
        out.resize(*options.cutAt);
    return out;
}

std::vector<Bgr> GradientPixels(int width, int height)
{
    std::vector<Bgr> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back({static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x + y)});
    return pixels;
}

std::vector<Bgr> ChangedPixels(int width, int height, unsigned seed)
{
    std::vector<Bgr> pixels = GradientPixels(width, height);
    std::mt19937 random(seed);
    for (Bgr& p : pixels) {
        // Rolls 0 to 9 raise green by 1 to 12, wrapping past 255; rolls 10 to 12 replace the whole
        // pixel.
        const unsigned roll = random() % 100;
        if (roll < 10)
            p.g = static_cast<uint8_t>(p.g + 1 + random() % 12);
        else if (roll < 13)
            p = Bgr{static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
    }
    // Shifts a block one pixel left. Going left to right reads each neighbour before it is
    // overwritten: at width 60, x runs from 20 to 28 and pixel 29 keeps its value.
    for (int y = height / 3; y < height / 2; ++y)
        for (int x = width / 3; x + 1 < width / 2; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] = pixels[static_cast<std::size_t>(y) * width + x + 1];
    return pixels;
}

// Pixels are packed without the row padding that BmpBytes adds.
std::vector<uint8_t> BufferBytes(const std::vector<Bgr>& pixels)
{
    std::vector<uint8_t> out;
    for (const Bgr& p : pixels) {
        out.push_back(p.b);
        out.push_back(p.g);
        out.push_back(p.r);
    }
    return out;
}

TempFile::TempFile(const std::vector<uint8_t>& bytes, const std::string& name)
    : m_folder(makeTempFolder()), m_path(m_folder + "/" + name)
{
    writeFile(m_path, bytes);
}

TempFile::~TempFile()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

TempDir::TempDir() : m_path(makeTempFolder()) {}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::write(const std::string& name, const std::vector<uint8_t>& bytes) const
{
    const std::string path = m_path + "/" + name;
    writeFile(path, bytes);
    return path;
}
