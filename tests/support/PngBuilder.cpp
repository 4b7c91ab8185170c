/*
 * Encodes small pictures as PNG files for tests and works out the pixels a decoder should return
 * for them. Pixels become samples at the build's colour type and depth, are packed into rows,
 * filtered, compressed as one zlib stream and cut into IDAT chunks between the other chunks.
 * PngExpectedBytes uses the same palette, sample and transparency helpers as PngBytes, so both
 * must be given the same pixels and build. Damage asked for by the build is applied at the stage
 * it concerns, which leaves the rest of the file consistent.
 */
#include "PngBuilder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "base/ByteOrder.h"

#include "BmpBuilder.h"

namespace {

void putBe32(std::vector<uint8_t>& out, uint32_t value)
{
    // Growing the vector may move it, so the address to write to is taken afterwards.
    out.resize(out.size() + 4);
    StoreBe32(out.data() + out.size() - 4, value);
}

// The length counts the data alone, while the CRC covers the type and the data. A bad CRC differs
// from the right one in its lowest bit.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data, bool badCrc)
{
    putBe32(out, static_cast<uint32_t>(data.size()));
    // Kept as an index because the inserts below can reallocate the buffer.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
    putBe32(out, static_cast<uint32_t>(crc) ^ (badCrc ? 1u : 0u));
}

int channelsOf(PngColour colour)
{
    switch (colour) {
    case PngColour::Grey: return 1;
    case PngColour::Rgb: return 3;
    // A palette pixel is stored as one index, whatever its colour.
    case PngColour::Palette: return 1;
    case PngColour::GreyAlpha: return 2;
    case PngColour::RgbAlpha: return 4;
    }
    return 0;
}

// The distinct pixels in order of first appearance.
std::vector<Rgba> paletteOf(const std::vector<Rgba>& pixels)
{
    std::vector<Rgba> palette;
    for (const Rgba& p : pixels)
        if (std::find(palette.begin(), palette.end(), p) == palette.end())
            palette.push_back(p);
    // An index has at most 8 bits. At a lower depth the caller must keep to 2^bitDepth colours,
    // since packRow does not mask the index.
    if (palette.size() > 256)
        throw std::invalid_argument("a palette picture with more than 256 colours");
    return palette;
}

// The file's samples of one pixel, each as an unsigned value of bitDepth bits.
std::vector<uint32_t> samplesOf(const Rgba& p, const PngBuild& build, const std::vector<Rgba>& palette)
{
    const int depth = build.bitDepth;
    // Multiplying by 257 repeats the byte, so 0xAB becomes 0xABAB at 16 bits; lower depths keep
    // the top bits, so it becomes 0xA at 4.
    const auto sample = [&](uint8_t v) -> uint32_t { return depth == 16 ? v * 257u : v >> (8 - std::min(depth, 8)); };
    switch (build.colour) {
    case PngColour::Grey: return {sample(p.r)};
    case PngColour::Rgb: return {sample(p.r), sample(p.g), sample(p.b)};
    case PngColour::GreyAlpha: return {sample(p.r), sample(p.a)};
    case PngColour::RgbAlpha: return {sample(p.r), sample(p.g), sample(p.b), sample(p.a)};
    case PngColour::Palette:
        // The palette was made from the same pixels, so the search finds an entry.
        return {static_cast<uint32_t>(std::find(palette.begin(), palette.end(), p) - palette.begin())};
    }
    return {};
}

// One scanline's bytes, samples packed most significant bit first.
std::vector<uint8_t> packRow(const std::vector<Rgba>& pixels, std::size_t from, int count, const PngBuild& build,
                             const std::vector<Rgba>& palette)
{
    std::vector<uint8_t> row;
    uint32_t bits = 0;
    int used = 0;
    for (int x = 0; x < count; ++x)
        for (uint32_t s : samplesOf(pixels[from + x], build, palette)) {
            // Sixteen-bit samples are whole bytes already, high byte first, and bypass the bit
            // buffer.
            if (build.bitDepth == 16) {
                row.push_back(static_cast<uint8_t>(s >> 8));
                row.push_back(static_cast<uint8_t>(s));
                continue;
            }
            // Depths 1, 2, 4 and 8 divide a byte evenly, so `used` lands on exactly 8. At depth 2
            // the samples 3, 0, 1, 2 give 11000110, or 0xC6.
            bits = bits << build.bitDepth | s;
            used += build.bitDepth;
            if (used == 8) {
                row.push_back(static_cast<uint8_t>(bits));
                bits = 0;
                used = 0;
            }
        }
    // The last samples move to the high end and zeros fill the rest: a lone 4-bit 0xA is written
    // as 0xA0. The next row starts on a new byte.
    if (used > 0)
        row.push_back(static_cast<uint8_t>(bits << (8 - used)));
    return row;
}

// Picks the neighbour nearest to a + b - c. For 10, 20 and 12 the estimate is 18, the distances
// are 8, 2 and 6, and the result is 20. Ties go to a, then b, because a decoder must make the same
// choice to undo the filter.
uint8_t paeth(int a, int b, int c)
{
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Appends filter byte and filtered row; `prev` is the row above (zeros for
// the first row of an image or pass).
void filterRow(std::vector<uint8_t>& out, const std::vector<uint8_t>& row, const std::vector<uint8_t>& prev,
               int type, int bpp)
{
    out.push_back(static_cast<uint8_t>(type));
    for (std::size_t i = 0; i < row.size(); ++i) {
        // Neighbours are read from the unfiltered rows, which is what a decoder has rebuilt by
        // then; those left of the row count as 0.
        const int a = i >= static_cast<std::size_t>(bpp) ? row[i - bpp] : 0;
        const int b = prev[i];
        const int c = i >= static_cast<std::size_t>(bpp) ? prev[i - bpp] : 0;
        int predicted = 0;
        switch (type) {
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: predicted = paeth(a, b, c); break;
        default: break;
        }
        // The difference wraps modulo 256, so 5 - 10 is stored as 251 and adding 10 back gives 5.
        out.push_back(static_cast<uint8_t>(row[i] - predicted));
    }
}

// The filtered scanlines of a sub-image of the picture: the pixels at
// (x0 + i * dx, y0 + j * dy).
void appendImage(std::vector<uint8_t>& out, int width, int height, const std::vector<Rgba>& pixels,
                 const PngBuild& build, const std::vector<Rgba>& palette, int x0, int y0, int dx, int dy, int& rowIndex)
{
    // Rounds up, so a partial step still counts: width 5 with x0 = 0 and dx = 8 gives one column.
    // The test before it handles pictures too narrow to reach x0.
    const int columns = width > x0 ? (width - x0 + dx - 1) / dx : 0;
    const int rows = height > y0 ? (height - y0 + dy - 1) / dy : 0;
    // An empty pass adds nothing at all, not even filter bytes.
    if (columns == 0 || rows == 0)
        return;
    // Filters work on whole bytes: 16-bit RGB gives 6, while 4-bit grey would give 0 and is raised
    // to 1.
    const int bpp = std::max(1, channelsOf(build.colour) * build.bitDepth / 8);
    std::vector<uint8_t> prev;
    for (int j = 0; j < rows; ++j) {
        std::vector<Rgba> line;
        for (int i = 0; i < columns; ++i)
            line.push_back(pixels[static_cast<std::size_t>(y0 + j * dy) * width + x0 + i * dx]);
        const std::vector<uint8_t> row = packRow(line, 0, columns, build, palette);
        if (prev.empty())
            prev.assign(row.size(), 0);
        // A negative filter cycles through all five types. rowIndex belongs to the caller, so the
        // cycle runs on across interlace passes while `prev` starts from zeros in each.
        filterRow(out, row, prev, build.filter >= 0 ? build.filter : rowIndex % 5, bpp);
        ++rowIndex;
        prev = row;
    }
}

std::vector<uint8_t> compressed(const std::vector<uint8_t>& data, int level)
{
    // zlib takes `size` as the room available and sets it to the bytes written, hence the second
    // resize.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level) != Z_OK)
        throw std::runtime_error("zlib could not compress a test picture");
    out.resize(size);
    return out;
}

// The transparency chunk for the build, if it has one.
std::optional<std::vector<uint8_t>> transparencyOf(const PngBuild& build, const std::vector<Rgba>& palette)
{
    // An explicit chunk wins over the palette's own alphas; other colour types have only the
    // explicit one, if given.
    if (build.transparency || build.colour != PngColour::Palette)
        return build.transparency;
    std::vector<uint8_t> alphas;
    for (const Rgba& p : palette)
        alphas.push_back(p.a);
    // Entries past the chunk's end count as opaque, so trailing 255s can go: 0, 255, 128, 255
    // becomes 0, 255, 128. An opaque palette needs no chunk.
    while (!alphas.empty() && alphas.back() == 255)
        alphas.pop_back();
    if (alphas.empty())
        return std::nullopt;
    return alphas;
}

} // namespace

std::vector<uint8_t> PngBytes(int width, int height, const std::vector<Rgba>& pixels, const PngBuild& build)
{
    const std::vector<Rgba> palette = build.colour == PngColour::Palette ? paletteOf(pixels) : std::vector<Rgba>{};
    std::vector<uint8_t> raw;
    int rowIndex = 0;
    if (!build.interlaced) {
        appendImage(raw, width, height, pixels, build, palette, 0, 0, 1, 1, rowIndex);
    } else {
        // Each pass is x0, y0, dx, dy as appendImage takes them. On an 8 x 8 picture they yield 1,
        // 1, 2, 4, 8, 16 and 32 pixels, 64 in all, each once.
        constexpr int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& p : passes)
            appendImage(raw, width, height, pixels, build, palette, p[0], p[1], p[2], p[3], rowIndex);
    }
    std::vector<uint8_t> data = compressed(raw, build.level);
    // A zlib stream ends with its Adler-32 checksum, so this spoils the checksum alone. It happens
    // before the data is cut up, so the chunk CRCs still match.
    if (build.badAdler)
        data.back() ^= 1;

    const auto bad = [&](const char* type) { return build.badCrcChunk && *build.badCrcChunk == type; };
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    // Only the header takes these values; the image data still follows the real width and height.
    putBe32(header, build.widthField.value_or(static_cast<uint32_t>(width)));
    putBe32(header, build.heightField.value_or(static_cast<uint32_t>(height)));
    header.insert(header.end(), {static_cast<uint8_t>(build.bitDepth), static_cast<uint8_t>(build.colour), 0, 0,
                                 static_cast<uint8_t>(build.interlaced ? 1 : 0)});
    chunk(out, "IHDR", header, bad("IHDR"));
    if (build.colour == PngColour::Palette) {
        std::vector<uint8_t> entries;
        for (const Rgba& p : palette)
            entries.insert(entries.end(), {p.r, p.g, p.b});
        chunk(out, "PLTE", entries, bad("PLTE"));
    }
    // The format wants tRNS after PLTE and before the first IDAT.
    if (const auto trns = transparencyOf(build, palette))
        chunk(out, "tRNS", *trns, bad("tRNS"));
    const auto text = [&] {
        const char words[] = "Comment\0a text chunk"; // keyword, a zero byte, the text
        // The range is given by size because the text holds a zero byte; the 1 taken off is the
        // literal's terminator.
        chunk(out, "tEXt", std::vector<uint8_t>(words, words + sizeof words - 1), bad("tEXt"));
    };
    if (build.text == PngBuild::Text::BeforeImageData)
        text();
    // Zero means one chunk. A zlib stream has bytes even for empty input, so the step is not zero.
    // With 10, a stream of 25 bytes is cut into 10, 10 and 5.
    const std::size_t piece = build.idatBytes > 0 ? build.idatBytes : data.size();
    for (std::size_t at = 0; at < data.size(); at += piece) {
        const std::size_t end = std::min(data.size(), at + piece);
        const bool badIdat = bad("IDAT") && (build.badCrcOnLast ? end == data.size() : at == 0);
        chunk(out, "IDAT", std::vector<uint8_t>(data.begin() + at, data.begin() + end), badIdat);
        // With a single piece, the text lands after all the image data.
        if (at == 0 && build.text == PngBuild::Text::BetweenImageData)
            text();
    }
    chunk(out, "IEND", {}, bad("IEND"));
    // A value beyond the file's size would pad it with zeros instead of cutting it.
    if (build.cutAt)
        out.resize(*build.cutAt);
    return out;
}

std::vector<uint8_t> PngExpectedBytes(const std::vector<Rgba>& pixels, const PngBuild& build, int channels)
{
    const std::vector<Rgba> palette = build.colour == PngColour::Palette ? paletteOf(pixels) : std::vector<Rgba>{};
    const std::optional<std::vector<uint8_t>> trns = transparencyOf(build, palette);
    const int depth = build.bitDepth;
    // The largest 8-bit or smaller sample, used to stretch grey to 0..255; at 16 bits it stays
    // 255.
    const int maxSample = (1 << std::min(depth, 8)) - 1;
    // A colour key is compared with the samples as stored.
    const auto keyed = [&](const std::vector<uint32_t>& samples) {
        if (!trns || build.colour == PngColour::Palette)
            return false;
        // The key holds two bytes a sample, high byte first, and every sample must match. An
        // explicit chunk must therefore have at least 2 bytes for grey and 6 for RGB.
        for (std::size_t k = 0; k < samples.size(); ++k)
            if ((uint32_t{(*trns)[2 * k]} << 8 | (*trns)[2 * k + 1]) != samples[k])
                return false;
        return true;
    };
    std::vector<uint8_t> out;
    for (const Rgba& p : pixels) {
        const std::vector<uint32_t> samples = samplesOf(p, build, palette);
        Rgba e = p;
        switch (build.colour) {
        case PngColour::Grey: {
            // At depth 2 a sample of 2 becomes 2 * 255 / 3 = 170. At 16 bits the division leaves v
            // * 257, whose low byte, kept by the cast, is v again.
            const auto grey = static_cast<uint8_t>(samples[0] * 255 / maxSample);
            e = {grey, grey, grey, static_cast<uint8_t>(keyed(samples) ? 0 : 255)};
            break;
        }
        case PngColour::GreyAlpha: e = {p.r, p.r, p.r, p.a}; break;
        case PngColour::Rgb: e.a = keyed(samples) ? 0 : 255; break;
        case PngColour::RgbAlpha: break;
        case PngColour::Palette:
            // The sample is the palette index; one past the chunk's end is opaque.
            e.a = trns && samples[0] < trns->size() ? (*trns)[samples[0]] : 255;
            break;
        }
        out.insert(out.end(), {e.b, e.g, e.r});
        if (channels == 4)
            out.push_back(e.a);
    }
    return out;
}

// Values wrap at 256: x = 300 gives red 44 and, when not opaque, alpha 211. Red carries x here,
// whereas GradientPixels puts x in blue.
std::vector<Rgba> RgbaGradient(int width, int height, bool opaque)
{
    std::vector<Rgba> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back({static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x + y),
                              static_cast<uint8_t>(opaque ? 255 : 255 - x)});
    return pixels;
}

std::vector<Rgba> ToRgba(const std::vector<Bgr>& pixels)
{
    std::vector<Rgba> out;
    for (const Bgr& p : pixels)
        out.push_back({p.r, p.g, p.b, 255});
    return out;
}
