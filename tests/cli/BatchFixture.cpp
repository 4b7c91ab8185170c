/*
 * Sets up input for folder comparisons and turns the printed output back into values. Picture
 * bytes start as a gradient varied by a seed, are encoded as PNG or BMP, and are written at the
 * same relative path under both roots, so the pairing rests on the path alone. On the way back,
 * text is split into lines, parsed as JSON, then reduced to short strings, each step built on the
 * one before. The constructor creates both roots, so a test that writes nothing still has two
 * empty folders to compare.
 */
#include "BatchFixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string writeUnder(const std::string& root, const std::string& relative, const std::vector<uint8_t>& bytes)
{
    const std::filesystem::path file = std::filesystem::path(root) / relative;
    // Needed because an ofstream does not create folders; ones that already exist are no error.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(static_cast<bool>(out)) << file;
    return file.string();
}

constexpr int kWidth = 7;
constexpr int kHeight = 5;

std::vector<Bgr> pixels(unsigned seed, bool changed)
{
    std::vector<Bgr> p = GradientPixels(kWidth, kHeight);
    // Red wraps modulo 256: seed 16 adds 272, which is 16. As 17 is odd, seeds 0 to 255 all give
    // different pictures.
    for (Bgr& b : p)
        b.r = static_cast<uint8_t>(b.r + seed * 17);
    // The modulo keeps the index within the 35 pixels: seed 37 picks index 2. Flipping one bit
    // moves green by exactly 64, up or down, so the pixel cannot stay equal.
    if (changed)
        p[static_cast<std::size_t>(seed % (kWidth * kHeight))].g ^= 0x40;
    return p;
}

} // namespace

BatchFixture::BatchFixture() : expected(path("expected")), actual(path("actual"))
{
    std::filesystem::create_directories(expected);
    std::filesystem::create_directories(actual);
}

std::string BatchFixture::inExpected(const std::string& relative, const std::vector<uint8_t>& bytes) const
{
    return writeUnder(expected, relative, bytes);
}

std::string BatchFixture::inActual(const std::string& relative, const std::vector<uint8_t>& bytes) const
{
    return writeUnder(actual, relative, bytes);
}

std::vector<uint8_t> BatchFixture::Picture(bool png, unsigned seed)
{
    const std::vector<Bgr> p = pixels(seed, false);
    return png ? PngBytes(kWidth, kHeight, ToRgba(p)) : BmpBytes(kWidth, kHeight, p);
}

std::vector<uint8_t> BatchFixture::Changed(bool png, unsigned seed)
{
    const std::vector<Bgr> p = pixels(seed, true);
    return png ? PngBytes(kWidth, kHeight, ToRgba(p)) : BmpBytes(kWidth, kHeight, p);
}

void BatchFixture::samePair(const std::string& relative, bool png, unsigned seed) const
{
    inExpected(relative, Picture(png, seed));
    inActual(relative, Picture(png, seed));
}

void BatchFixture::differingPair(const std::string& relative, bool png, unsigned seed) const
{
    inExpected(relative, Picture(png, seed));
    inActual(relative, Changed(png, seed));
}

std::vector<std::string> BatchFixture::batchArgs(std::vector<std::string> options) const
{
    // The folders go last, right after --batch, so a caller's options come before them.
    options.insert(options.end(), {"--batch", expected, actual});
    return options;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final line feed adds no empty entry, but a blank line in the middle is kept.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<JsonValue> ParseLines(const std::string& text)
{
    std::vector<JsonValue> values;
    for (const std::string& line : Lines(text)) {
        const std::optional<JsonValue> value = ParseJson(line);
        // EXPECT, since ASSERT needs a void function. The loop goes on: an unparsable line is
        // dropped, while a parsed non-object is still returned, so the result can be shorter than
        // the input.
        EXPECT_TRUE(value && value->kind == JsonValue::Kind::Object) << line;
        if (value)
            values.push_back(*value);
    }
    return values;
}

std::vector<std::string> PathsAndStatuses(const std::string& text)
{
    std::vector<std::string> out;
    for (const JsonValue& line : ParseLines(text))
        out.push_back(line["path"].text + " " + line["status"].text);
    return out;
}

std::string ReadText(const std::string& path)
{
    // Binary keeps line ends as written. A file that cannot be opened reads as an empty string,
    // without failing the test here.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<uint8_t> BytesOf(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}
