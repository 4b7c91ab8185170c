// Fuzzes ortlan-compare end to end on two fuzzed files: the first input byte
// picks the method and the options, the next two say where the first file
// ends; the rest are the two files. The second file may also serve as the
// ignore mask, and the map may be asked for in three states. Whatever they
// hold, the command must end with 0, 1 or 2, print a whole report (eight
// lines with a mask) or one JSON line when it compared, and leave either a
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
#include "FuzzPairInput.h"
#include "FuzzPlatform.h"
#include "doc/COrtlanDoc.h"
#include "store/ImageStore.h"

namespace {

// Pictures are asked for only when they stay small.
constexpr int64_t kMaxPicturePixels = int64_t{1} << 16;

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
    const std::optional<FuzzPair> pair = WriteFuzzPair(data, size);
    if (!pair)
        return 0;
    const uint8_t control = pair->control;
    const std::string& folder = FuzzWorkFolder();
    const std::string map = folder + "/map.bmp", masked = folder + "/masked.bmp";

    static const char* const methods[] = {"exact", "tolerant", "neighbourhood", "exact"};
    std::vector<std::string> args = {"--method", methods[control & 3]};
    if (control & 4)
        args.insert(args.end(), {"--luminance", std::to_string((control >> 3) % 256 * 9 % 256)});
    if (control & 8)
        args.insert(args.end(), {"--range", std::to_string(control % 9)});
    const bool pictures =
        (control & 16) != 0 && pair->firstPixels <= kMaxPicturePixels && pair->secondPixels <= kMaxPicturePixels;
    if (pictures)
        args.insert(args.end(), {"--map", map, "--masked", masked});
    if (pictures && (control & 128))
        args.insert(args.end(), {"--map-style", "three-state"});
    if (control & 32)
        args.push_back("--json");
    const bool withMask = (control & 64) != 0;
    if (withMask)
        args.insert(args.end(), {"--ignore", pair->second});
    args.insert(args.end(), {pair->first, pair->second});

    std::ostringstream out, err;
    const int status = CompareCli(out, err).run(args);
    FuzzCheck(status == kExitAllMatched || status == kExitSomeUnmatched || status == kExitTrouble,
              "exit status outside 0, 1 and 2");
    // A comparison that went well says nothing on stderr, but that the two
    // sizes differ (and then the pair differs).
    const std::string said = err.str();
    const bool sizesSaid = said.rfind("ortlan-compare: sizes differ: ", 0) == 0 &&
                           std::count(said.begin(), said.end(), '\n') == 1;
    FuzzCheck(status == kExitTrouble || said.empty() || (sizesSaid && status == kExitSomeUnmatched),
              "a comparison that went well wrote to stderr");
    FuzzCheck(status != kExitTrouble || !err.str().empty(), "trouble without a message on stderr");
    const std::string report = out.str();
    if (status != kExitTrouble && !(control & 32))
        FuzzCheck(std::count(report.begin(), report.end(), '\n') == (withMask ? 8 : 7), "the report is not whole");
    if (status != kExitTrouble && (control & 32))
        FuzzCheck(std::count(report.begin(), report.end(), '\n') == 1 && report.back() == '\n',
                  "the JSON is not one line");
    if (pictures) {
        checkPicture(map, status);
        checkPicture(masked, status);
    }
    std::remove(pair->first.c_str());
    std::remove(pair->second.c_str());
    return 0;
}
