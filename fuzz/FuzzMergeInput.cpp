// Fuzzes ortlan-compare --merge on fuzzed shards. The first input byte says
// whether to write a JUnit file (bit 0) and a report (bit 1) and which of the
// shards are report folders rather than bare JSON Lines (bits 2 to 5); the
// rest are up to four shards' lines, split at zero bytes (which no line of
// JSON holds). Whatever they hold, the merge must end with 0, 1 or 2 and
// either refuse with nothing written, or print the whole run's entries, each
// line one JSON object, in path order, none of them the record of a shard,
// none with pictures that are not where it says.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CompareCli.h"
#include "FuzzPairInput.h"
#include "FuzzPlatform.h"
#include "batch/JsonLine.h"
#include "batch/ReportFolder.h"
#include "batch/ResultLines.h"

namespace {

constexpr std::size_t kMostShards = 4;

// A shard as a report folder: its lines as results.jsonl, the marker, and
// one folder of pictures that lines may point to.
void writeFolder(const std::string& folder, const std::string& lines)
{
    std::filesystem::create_directories(folder + "/pairs/0123456789abcdef");
    WriteFuzzFile(folder + "/" + kResultLines, reinterpret_cast<const uint8_t*>(lines.data()), lines.size());
    WriteFuzzFile(folder + "/" + kReportMarker, reinterpret_cast<const uint8_t*>("x"), 1);
    WriteFuzzFile(folder + "/pairs/0123456789abcdef/map.png", reinterpret_cast<const uint8_t*>("png"), 3);
}

std::vector<std::string> splitAtZeros(const uint8_t* data, std::size_t size)
{
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && parts.size() < kMostShards)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[i]);
    }
    return parts;
}

void checkMerged(const std::string& out, const std::optional<std::string>& report)
{
    std::istringstream lines(out);
    std::string text, previous;
    for (bool first = true; std::getline(lines, text); first = false) {
        const std::optional<Json> line = ParseJsonLine(text);
        FuzzCheck(line && line->is_object(), "a merged line is not a JSON object");
        FuzzCheck(!line->contains("record"), "a shard's record among the merged lines");
        const std::string path = TextOf(MemberOf(*line, "path"));
        FuzzCheck(MemberOf(*line, "path").is_string() && MemberOf(*line, "status").is_string(),
                  "a merged line without its path or status");
        FuzzCheck(first || previous < path, "merged lines out of path order, or a path twice");
        previous = path;
        const Json& pictures = MemberOf(*line, "pictures");
        FuzzCheck(pictures.is_null() || (report && pictures.is_string() &&
                                         std::filesystem::is_directory(*report + "/" + pictures.get<std::string>())),
                  "a merged line points to pictures that are not there");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t control = data[0];
    const std::string& work = FuzzWorkFolder();
    const std::vector<std::string> shards = splitAtZeros(data + 1, size - 1);
    std::vector<std::string> args = {"--merge"};
    const std::string junit = work + "/junit.xml";
    const std::optional<std::string> report =
        (control & 2) != 0 ? std::optional<std::string>(work + "/merged") : std::nullopt;
    if (control & 1)
        args.insert(args.end(), {"--junit", junit});
    if (report)
        args.insert(args.end(), {"--report", *report});
    for (std::size_t i = 0; i < shards.size(); ++i) {
        const std::string name = work + "/shard-" + std::to_string(i);
        if (control & (4u << i))
            writeFolder(name, shards[i]);
        else
            WriteFuzzFile(name, reinterpret_cast<const uint8_t*>(shards[i].data()), shards[i].size());
        args.push_back(name);
    }

    std::ostringstream out, err;
    const int status = CompareCli(out, err).run(args);
    FuzzCheck(status == kExitAllMatched || status == kExitSomeUnmatched || status == kExitTrouble,
              "exit status outside 0, 1 and 2");
    if (err.str().find("cannot merge: ") != std::string::npos) {
        FuzzCheck(status == kExitTrouble, "a refused merge did not end in trouble");
        FuzzCheck(out.str().empty(), "a refused merge printed entries");
        FuzzCheck(!std::filesystem::exists(junit) && (!report || !std::filesystem::exists(*report)),
                  "a refused merge wrote its outputs");
    } else {
        checkMerged(out.str(), report);
        FuzzCheck(!(control & 1) || std::filesystem::exists(junit), "a merge did not write its JUnit file");
    }
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(work, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    return 0;
}
