// The floor of decoding two PNG files: each file's image data inflated whole
// and its rows unfiltered (by the decoder's own UnfilterRow), the two files
// on two threads, nothing else: no checksums, no pixel conversion, no
// comparison. bench/compare_png_peers.sh times ortlan-compare against it.
//
// usage: ortlan_png_floor [--inflater libdeflate|isal] FIRST.png SECOND.png
// Prints the inflater and a sum of the unfiltered bytes (so that the work
// cannot be left out); exit status 2 when a file cannot be decoded.

#include <isa-l.h>
#include <libdeflate.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/ByteOrder.h"
#include "io/PngUnfilter.h"

namespace {

struct Decoded {
    bool ok = false;
    uint64_t sum = 0;
};

bool inflateWhole(const std::string& inflater, std::vector<uint8_t>& data, std::vector<uint8_t>& out)
{
    if (inflater == "isal") {
        inflate_state state;
        isal_inflate_init(&state);
        state.crc_flag = ISAL_ZLIB_NO_HDR;
        state.next_in = data.data() + 2; // past the zlib header
        state.avail_in = static_cast<uint32_t>(data.size() - 2);
        state.next_out = out.data();
        state.avail_out = static_cast<uint32_t>(out.size());
        return isal_inflate_stateless(&state) == ISAL_DECOMP_OK && state.avail_out == 0;
    }
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    const bool ok = libdeflate_zlib_decompress(d, data.data(), data.size(), out.data(), out.size(), nullptr) ==
                    LIBDEFLATE_SUCCESS;
    libdeflate_free_decompressor(d);
    return ok;
}

Decoded decode(const std::string& path, const std::string& inflater)
{
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr)
        return {};
    std::fseek(in, 0, SEEK_END);
    std::vector<uint8_t> file(static_cast<std::size_t>(std::ftell(in)));
    std::fseek(in, 0, SEEK_SET);
    const bool read = std::fread(file.data(), 1, file.size(), in) == file.size();
    std::fclose(in);
    if (!read || file.size() < 33)
        return {};
    const uint32_t width = LoadBe32(&file[16]), height = LoadBe32(&file[20]);
    const int depth = file[24], colour = file[25];
    const int channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
    const int64_t rowBytes = (int64_t{width} * channels * depth + 7) / 8;
    const int bpp = std::max(1, channels * depth / 8);
    std::vector<uint8_t> data;
    data.reserve(file.size());
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const uint32_t length = LoadBe32(&file[at]);
        if (at + 12 + length > file.size())
            return {};
        if (std::memcmp(&file[at + 4], "IDAT", 4) == 0)
            data.insert(data.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                        file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        at += 12 + length;
    }
    std::vector<uint8_t> rows(static_cast<std::size_t>((rowBytes + 1) * height));
    if (file[28] != 0 || !inflateWhole(inflater, data, rows))
        return {};
    Decoded out{true, 0};
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = rows.data() + y * (rowBytes + 1);
        if (!UnfilterRow(row[0], row + 1, y == 0 ? nullptr : row - rowBytes, rowBytes, bpp))
            return {};
        out.sum += row[1 + rowBytes / 2];
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    std::string inflater = "libdeflate";
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--inflater") == 0) {
        inflater = argv[2];
        first = 3;
    }
    if (argc - first != 2 || (inflater != "libdeflate" && inflater != "isal")) {
        std::fprintf(stderr, "usage: ortlan_png_floor [--inflater libdeflate|isal] FIRST.png SECOND.png\n");
        return 2;
    }
    Decoded a, b;
    std::thread other([&] { b = decode(argv[first + 1], inflater); });
    a = decode(argv[first], inflater);
    other.join();
    if (!a.ok || !b.ok) {
        std::fprintf(stderr, "ortlan_png_floor: cannot decode %s\n", !a.ok ? argv[first] : argv[first + 1]);
        return 2;
    }
    std::printf("%s %llu\n", inflater.c_str(), static_cast<unsigned long long>(a.sum + b.sum));
    return 0;
}
