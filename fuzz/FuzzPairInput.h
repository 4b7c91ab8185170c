#pragma once
// The input of the fuzz targets that take two files: a control byte that
// picks the method and options, two bytes that say where the first file
// ends, then the two files. Each is written to a work folder in memory.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "FuzzPlatform.h"
#include "base/ByteOrder.h"

// Files that claim more pixels than this are left to the reader's own target:
// comparing them would only page in gigabytes of zeros.
inline constexpr int64_t kMaxClaimedPixels = int64_t{1} << 22;

inline const std::string& FuzzWorkFolder()
{
    static const std::string folder = [] {
        std::string pattern = "/dev/shm/ortlan-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            pattern = "/tmp/ortlan-fuzz-XXXXXX";
            if (mkdtemp(pattern.data()) == nullptr)
                std::abort();
        }
        return pattern;
    }();
    return folder;
}

inline void WriteFuzzFile(const std::string& path, const uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    FuzzCheck(static_cast<bool>(out), "cannot write a fuzz input file");
}

// |width| x |height| as the info header claims it (or a PNG's header), or 0
// when the file is too short to claim anything.
inline bool StartsAsPng(const uint8_t* data, std::size_t size)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return size >= 8 && std::equal(signature, signature + 8, data);
}

inline int64_t ClaimedPixels(const uint8_t* data, std::size_t size)
{
    if (size >= 24 && StartsAsPng(data, size)) {
        // Each at most 2^31 here, so that the product cannot overflow.
        return std::min<int64_t>(LoadBe32(data + 16), int64_t{1} << 31) *
               std::min<int64_t>(LoadBe32(data + 20), int64_t{1} << 31);
    }
    if (size < 26)
        return 0;
    const auto field = [&](std::size_t at) { return static_cast<int32_t>(LoadLe32(data + at)); };
    return std::llabs(int64_t{field(18)}) * std::llabs(int64_t{field(22)});
}

struct FuzzPair {
    uint8_t control = 0;
    std::string first;  // paths of the two files written
    std::string second;
    int64_t firstPixels = 0;
    int64_t secondPixels = 0;
    bool png = false; // either file starts with the PNG signature
};

// Splits the input and writes the two files; nothing when the input is too
// short or claims too many pixels.
inline std::optional<FuzzPair> WriteFuzzPair(const uint8_t* data, std::size_t size)
{
    if (size < 3)
        return std::nullopt;
    FuzzPair pair;
    pair.control = data[0];
    const std::size_t split = std::min<std::size_t>(size - 3, (std::size_t{data[1]} << 8) | data[2]);
    const uint8_t* first = data + 3;
    const uint8_t* second = first + split;
    const std::size_t secondSize = size - 3 - split;
    pair.png = StartsAsPng(first, split) || StartsAsPng(second, secondSize);
    pair.firstPixels = ClaimedPixels(first, split);
    pair.secondPixels = ClaimedPixels(second, secondSize);
    if (pair.firstPixels > kMaxClaimedPixels || pair.secondPixels > kMaxClaimedPixels)
        return std::nullopt;
    pair.first = FuzzWorkFolder() + "/a.bmp";
    pair.second = FuzzWorkFolder() + "/b.bmp";
    WriteFuzzFile(pair.first, first, split);
    WriteFuzzFile(pair.second, second, secondSize);
    return pair;
}
