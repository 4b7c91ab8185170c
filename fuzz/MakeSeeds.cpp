// Writes the seed corpora of the fuzz targets: one tiny BMP for every header
// variant the tests use, good and bad, for the reader's target; for the
// targets that take two files (the command line's, and the streamed against
// the document's), each of them paired with a good image behind the control
// byte and the split those targets read; and shards of a run for the merge's.
//   ortlan_fuzz_seeds OUTDIR   (writes OUTDIR/<target>/...)

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "BmpBuilder.h"
#include "PngBuilder.h"
#include "batch/ShardRecord.h"

namespace {

std::vector<uint8_t> cut(std::vector<uint8_t> bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

bool write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return static_cast<bool>(file);
}

// The merge's target: the shards of a run of three entries in two shards,
// as bare lines and as report folders, whole and with a shard missing or
// given twice; the control byte first, the shards apart by zero bytes.
bool writeMergeSeeds(const std::string& dir)
{
    std::filesystem::create_directories(dir);
    const std::vector<std::string> paths = {"a.png", "b/c.png", "d.png"};
    const auto record = [&](int k) { return ShardRecordLine(Shard{k, 2, true}, ComparisonOptions{}, "", paths, 1) + "\n"; };
    const std::string one =
        record(1) +
        "{\"path\":\"a.png\",\"status\":\"differ\",\"pictures\":\"pairs/0123456789abcdef\",\"schemaVersion\":2,"
        "\"map\":{\"width\":2,\"height\":1},\"total\":2,\"matched\":1,\"unmatched\":1,\"matchRate\":50.00,"
        "\"method\":\"exact\",\"sizesDiffer\":false}\n"
        "{\"path\":\"d.png\",\"status\":\"new\",\"second\":{\"path\":\"actual/d.png\"}}\n";
    const std::string two = record(2) + "{\"path\":\"b/c.png\",\"status\":\"error\",\"message\":\"x.png: neither a "
                                        "PNG nor a BMP file: BMP File Header\u7570\u5e38 3\"}\n";
    const struct {
        const char* name;
        uint8_t control;
        std::vector<std::string> shards;
    } seeds[] = {
        {"merge-lines", 1, {one, two}},         {"merge-folders", 2 | 4 | 8, {two, one}},
        {"merge-mixed", 3 | 8, {one, two}},     {"merge-missing", 0, {one}},
        {"merge-twice", 1 | 4, {one, one, two}}, {"merge-no-record", 0, {"{\"path\":\"a.png\",\"status\":\"new\"}\n"}},
    };
    for (const auto& seed : seeds) {
        std::vector<uint8_t> bytes = {seed.control};
        for (std::size_t i = 0; i < seed.shards.size(); ++i) {
            if (i != 0)
                bytes.push_back(0);
            bytes.insert(bytes.end(), seed.shards[i].begin(), seed.shards[i].end());
        }
        if (!write(dir + "/" + seed.name + ".seed", bytes))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    const auto g = [](int w, int h) { return GradientPixels(w, h); };
    const std::vector<uint8_t> plain = BmpBytes(2, 2, g(2, 2));
    std::vector<uint8_t> notBm(20, 'x');
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds = {
        {"plain-2x2", plain},
        {"one-pixel", BmpBytes(1, 1, g(1, 1))},
        {"width-4", BmpBytes(4, 3, g(4, 3))},
        {"width-5", BmpBytes(5, 3, g(5, 3))},
        {"top-down", BmpBytes(3, 3, g(3, 3), BmpOptions().withTopDown())},
        {"long-info-header", BmpBytes(3, 2, g(3, 2), BmpOptions().withInfoHeaderSize(124).withOffBits(200))},
        {"colour-table-gap", BmpBytes(2, 2, g(2, 2), BmpOptions().withOffBits(54 + 64))},
        {"compressed-field", BmpBytes(2, 2, g(2, 2), BmpOptions().withCompression(3))},
        {"cut-short", BmpBytes(4, 4, g(4, 4), BmpOptions().withCutAt(70))},
        {"no-rows", BmpBytes(0, 0, {}, BmpOptions().withWidthField(5).withHeightField(0))},
        {"no-columns", BmpBytes(0, 0, {}, BmpOptions().withWidthField(0).withHeightField(7))},
        {"negative-width", BmpBytes(0, 0, {}, BmpOptions().withWidthField(-4).withHeightField(3))},
        {"huge", BmpBytes(0, 0, {}, BmpOptions().withWidthField(46000).withHeightField(46000))},
        {"offset-negative", BmpBytes(2, 2, g(2, 2), BmpOptions().withOffBits(0x80000000u))},
        {"offset-zero", BmpBytes(2, 2, g(2, 2), BmpOptions().withOffBits(0))},
        {"bits-32", BmpBytes(2, 2, g(2, 2), BmpOptions().withBitCount(32))},
        {"bits-8", BmpBytes(2, 2, g(2, 2), BmpOptions().withBitCount(8))},
        {"thirteen-bytes", cut(plain, 13)},
        {"twenty-bytes-bm", cut(plain, 20)},
        {"twenty-bytes-other", notBm},
    };
    // PNG files of every colour type and the faults the decoder must refuse,
    // for the PNG target and, paired, for the command line's.
    const auto rgba = [](int w, int h) { return RgbaGradient(w, h); };
    std::vector<uint8_t> pngGarbage(40, 'x');
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::copy(std::begin(signature), std::end(signature), pngGarbage.begin());
    const std::vector<uint8_t> pngPlain = PngBytes(5, 3, rgba(5, 3));
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> pngSeeds = {
        {"png-rgb", pngPlain},
        {"png-rgba", PngBytes(5, 3, rgba(5, 3), PngBuild().withColour(PngColour::RgbAlpha))},
        {"png-grey", PngBytes(4, 4, rgba(4, 4), PngBuild().withColour(PngColour::Grey))},
        {"png-grey-2bit", PngBytes(9, 2, rgba(9, 2), PngBuild().withColour(PngColour::Grey).withBitDepth(2))},
        {"png-grey-alpha", PngBytes(3, 3, rgba(3, 3), PngBuild().withColour(PngColour::GreyAlpha))},
        {"png-palette", PngBytes(4, 2, rgba(4, 2), PngBuild().withColour(PngColour::Palette))},
        {"png-palette-1bit",
         PngBytes(8, 1, std::vector<Rgba>(8, Rgba{1, 2, 3, 255}), PngBuild().withColour(PngColour::Palette).withBitDepth(1))},
        {"png-colour-key", PngBytes(4, 2, rgba(4, 2), PngBuild().withTransparency({0, 1, 0, 2, 0, 3}))},
        {"png-interlaced", PngBytes(11, 9, rgba(11, 9), PngBuild().withInterlace())},
        {"png-split-data", PngBytes(6, 6, rgba(6, 6), PngBuild().withIdatBytes(9))},
        {"png-text-between", PngBytes(6, 6, rgba(6, 6), PngBuild().withIdatBytes(9).withText(PngBuild::Text::BetweenImageData))},
        {"png-16bit", PngBytes(2, 2, rgba(2, 2), PngBuild().withBitDepth(16))},
        {"png-bad-crc", PngBytes(3, 3, rgba(3, 3), PngBuild().withBadCrc("IDAT"))},
        {"png-bad-crc-last", PngBytes(6, 6, rgba(6, 6), PngBuild().withIdatBytes(9).withBadCrc("IDAT", true))},
        {"png-bad-adler", PngBytes(5, 3, rgba(5, 3), PngBuild().withBadAdler())},
        {"png-filters", PngBytes(9, 10, rgba(9, 10), PngBuild().withColour(PngColour::RgbAlpha).withFilter(4))},
        {"png-cut-short", cut(pngPlain, pngPlain.size() - 20)},
        {"png-huge", PngBytes(2, 2, rgba(2, 2), PngBuild().withWidthField(1u << 30).withHeightField(1u << 30))},
        {"png-garbage", pngGarbage},
    };
    const std::string pngDir = out + "/ortlan_fuzz_png_decode";
    std::filesystem::create_directories(pngDir);
    const std::string cliDir = out + "/ortlan_fuzz_compare_cli";
    std::filesystem::create_directories(cliDir);
    for (std::size_t i = 0; i < pngSeeds.size(); ++i) {
        const std::vector<uint8_t>& bytes = pngSeeds[i].second;
        std::vector<uint8_t> input = {static_cast<uint8_t>(i)}; // odd: with alpha
        input.insert(input.end(), bytes.begin(), bytes.end());
        // For the command line: the PNG against a plain one of its own kind.
        std::vector<uint8_t> pair = {static_cast<uint8_t>(i * 23 % 64), static_cast<uint8_t>(bytes.size() >> 8),
                                     static_cast<uint8_t>(bytes.size())};
        pair.insert(pair.end(), bytes.begin(), bytes.end());
        pair.insert(pair.end(), pngPlain.begin(), pngPlain.end());
        if (!write(pngDir + "/" + pngSeeds[i].first + ".seed", input) ||
            !write(cliDir + "/" + pngSeeds[i].first + ".pair", pair))
            return 1;
    }

    if (!writeMergeSeeds(out + "/ortlan_fuzz_merge_input"))
        return 1;

    const std::string readerDir = out + "/ortlan_fuzz_load_bmp";
    const std::string pairDirs[] = {out + "/ortlan_fuzz_compare_cli", out + "/ortlan_fuzz_stream_vs_document"};
    std::filesystem::create_directories(readerDir);
    for (const std::string& dir : pairDirs)
        std::filesystem::create_directories(dir);
    const std::vector<uint8_t> partner = BmpBytes(3, 2, g(3, 2));
    int control = 0;
    for (const auto& [name, bytes] : seeds) {
        std::vector<uint8_t> pair = {static_cast<uint8_t>(control), static_cast<uint8_t>(bytes.size() >> 8),
                                     static_cast<uint8_t>(bytes.size())};
        pair.insert(pair.end(), bytes.begin(), bytes.end());
        pair.insert(pair.end(), partner.begin(), partner.end());
        control = (control + 23) % 64; // walks the methods and options
        if (!write(readerDir + "/" + name + ".bmp", bytes))
            return 1;
        for (const std::string& dir : pairDirs)
            if (!write(dir + "/" + name + ".pair", pair))
                return 1;
    }
    // Pairs of files that both end early, so that some rows are supplied by
    // neither: bottom-up against top-down (rows between the two cuts), and
    // headers against a few bytes.
    const std::vector<uint8_t> tall = BmpBytes(5, 9, g(5, 9));
    const std::vector<uint8_t> tallTopDown = BmpBytes(5, 9, g(5, 9), BmpOptions().withTopDown());
    const std::pair<std::vector<uint8_t>, std::vector<uint8_t>> cutPairs[] = {
        {cut(tall, 54 + 16 * 2 + 3), cut(tallTopDown, 54 + 16 * 3)},
        {cut(tall, 54), cut(tallTopDown, 54 + 5)},
        {cut(tallTopDown, 54 + 16 * 4), cut(tallTopDown, 54 + 16 * 6 + 1)},
    };
    for (std::size_t i = 0; i < std::size(cutPairs); ++i) {
        const auto& [first, second] = cutPairs[i];
        std::vector<uint8_t> pair = {static_cast<uint8_t>(i * 37 % 256), static_cast<uint8_t>(first.size() >> 8),
                                     static_cast<uint8_t>(first.size())};
        pair.insert(pair.end(), first.begin(), first.end());
        pair.insert(pair.end(), second.begin(), second.end());
        for (const std::string& dir : pairDirs)
            if (!write(dir + "/both-cut-short-" + std::to_string(i) + ".pair", pair))
                return 1;
    }
    return 0;
}
