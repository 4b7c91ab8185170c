// Fuzzes ortlan-compare end to end on two fuzzed files: the first input byte
// picks the method and the options, the next two say where the first file
// ends; the rest are the two files. Whatever they hold, the command must end
// with 0, 1 or 2, print a whole report when it compared, and leave either a
// picture the reader loads back or no file at all.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CompareCli.h"
#include "FuzzPlatform.h"
#include "doc/COrtlanDoc.h"
#include "store/ImageStore.h"

namespace {

// Files that claim more pixels than this are left to the reader's own target:
// comparing them would only page in gigabytes of zeros.
constexpr int64_t kMaxClaimedPixels = int64_t{1} << 22;
// Pictures are asked for only when they stay small.
constexpr int64_t kMaxPicturePixels = int64_t{1} << 16;

const std::string& workFolder()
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

void writeFile(const std::string& path, const uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    FuzzCheck(static_cast<bool>(out), "cannot write a fuzz input file");
}

// |width| x |height| as the info header claims it, or 0 when the file is too
// short to claim anything.
int64_t claimedPixels(const uint8_t* data, std::size_t size)
{
    if (size < 26)
        return 0;
    auto field = [&](std::size_t at) {
        return static_cast<int32_t>(uint32_t{data[at]} | uint32_t{data[at + 1]} << 8 | uint32_t{data[at + 2]} << 16 |
                                    uint32_t{data[at + 3]} << 24);
    };
    return std::llabs(int64_t{field(18)}) * std::llabs(int64_t{field(22)});
}

bool exists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

void checkPicture(const std::string& path, int status)
{
    if (status == kExitTrouble) {
        // Either the picture was written in full or not at all; a written one
        // must load. Nothing else may be left in the folder.
        if (!exists(path))
            return;
    }
    FuzzPlatform platform;
    COrtlanDoc doc(platform);
    FuzzCheck(doc.LoadBmpFile(SLOT_FIRST, path) == 1, "a written picture does not load back");
    FuzzCheck(platform.messages == 0, "loading a written picture showed a message");
    std::remove(path.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const uint8_t control = data[0];
    const std::size_t split = std::min<std::size_t>(size - 3, (std::size_t{data[1]} << 8) | data[2]);
    const uint8_t* first = data + 3;
    const uint8_t* second = first + split;
    const std::size_t secondSize = size - 3 - split;
    const int64_t firstPixels = claimedPixels(first, split);
    const int64_t secondPixels = claimedPixels(second, secondSize);
    if (firstPixels > kMaxClaimedPixels || secondPixels > kMaxClaimedPixels)
        return 0;

    const std::string& folder = workFolder();
    const std::string a = folder + "/a.bmp", b = folder + "/b.bmp";
    const std::string map = folder + "/map.bmp", masked = folder + "/masked.bmp";
    writeFile(a, first, split);
    writeFile(b, second, secondSize);

    static const char* const methods[] = {"exact", "tolerant", "neighbourhood", "exact"};
    std::vector<std::string> args = {"--method", methods[control & 3]};
    if (control & 4)
        args.insert(args.end(), {"--luminance", std::to_string((control >> 3) % 256 * 9 % 256)});
    if (control & 8)
        args.insert(args.end(), {"--range", std::to_string(control % 9)});
    const bool pictures = (control & 16) != 0 && firstPixels <= kMaxPicturePixels && secondPixels <= kMaxPicturePixels;
    if (pictures)
        args.insert(args.end(), {"--map", map, "--masked", masked});
    if (control & 32)
        args.push_back("--json");
    args.insert(args.end(), {a, b});

    std::ostringstream out, err;
    const int status = CompareCli(out, err).run(args);
    FuzzCheck(status == kExitAllMatched || status == kExitSomeUnmatched || status == kExitTrouble,
              "exit status outside 0, 1 and 2");
    FuzzCheck(status == kExitTrouble || err.str().empty(), "a comparison that went well wrote to stderr");
    FuzzCheck(status != kExitTrouble || !err.str().empty(), "trouble without a message on stderr");
    if (status != kExitTrouble && !(control & 32)) {
        const std::string report = out.str();
        FuzzCheck(std::count(report.begin(), report.end(), '\n') == 7, "the report is not seven lines");
    }
    if (pictures) {
        checkPicture(map, status);
        checkPicture(masked, status);
    }
    std::remove(a.c_str());
    std::remove(b.c_str());
    return 0;
}
