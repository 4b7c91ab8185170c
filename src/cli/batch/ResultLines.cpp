#include "batch/ResultLines.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#include "batch/BatchTree.h"
#include "batch/SettingsText.h"

namespace {

std::string recordObject(const FileDigest& file)
{
    return "{\"bytes\":" + std::to_string(file.bytes) + ",\"sha256\":\"" + file.sha256 + "\"}";
}

std::string head(const EntryResult& r)
{
    std::string json = "{\"path\":" + JsonString(r.path) + ",\"status\":\"" + StatusName(r.status) + "\"";
    if (!r.message.empty())
        json += ",\"message\":" + JsonString(r.message);
    if (!r.pictures.empty())
        json += ",\"pictures\":" + JsonString(r.pictures);
    if (r.first.file || r.second.file) {
        json += ",\"files\":{";
        if (r.first.file)
            json += "\"first\":" + recordObject(*r.first.file) + (r.second.file ? "," : "");
        if (r.second.file)
            json += "\"second\":" + recordObject(*r.second.file);
        json += "}";
    }
    return json;
}

bool isFolder(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

using Json = nlohmann::json;

// Lines whose objects and arrays nest deeper than this are not ours, and are
// refused.
constexpr int kMostDepth = 64;

// A line parsed, or nothing when it is not one JSON value or nests too deep.
std::optional<Json> parseLine(const std::string& text)
{
    bool tooDeep = false;
    // The parser counts the containers around the one that opens.
    const Json::parser_callback_t depthCheck = [&](int depth, Json::parse_event_t event, Json&) {
        const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        tooDeep = tooDeep || (opens && depth >= kMostDepth);
        return !tooDeep;
    };
    Json line = Json::parse(text, depthCheck, false);
    if (tooDeep || line.is_discarded())
        return std::nullopt;
    return line;
}

// A member of an object, or null when there is none (or no object).
const Json& member(const Json& object, const char* name)
{
    static const Json none;
    if (!object.is_object())
        return none;
    const auto found = object.find(name);
    return found == object.end() ? none : *found;
}

std::string textOf(const Json& value)
{
    return value.is_string() ? value.get<std::string>() : std::string();
}

// A whole number, or 0 when it is not one that fits.
int64_t integerOf(const Json& value)
{
    return value.is_number_integer() && (value.is_number_unsigned() ? value.get<uint64_t>() <= INT64_MAX : true)
               ? value.get<int64_t>()
               : 0;
}

std::optional<int64_t> thresholdOf(const Json& value)
{
    if (!value.is_number_integer())
        return std::nullopt;
    return integerOf(value);
}

// The match rate as the lines write it: two decimals.
std::string rateOf(const Json& value)
{
    if (!value.is_number())
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value.get<double>());
    return text;
}

int32_t sideOf(const Json& value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(integerOf(value), 0, INT32_MAX));
}

// A file's object: its path and its size when given; and its record from
// "files", when it has one that looks like one of ours.
ImageFacts imageOf(const Json& object, const Json& record)
{
    ImageFacts image;
    image.path = textOf(member(object, "path"));
    image.width = sideOf(member(object, "width"));
    image.height = sideOf(member(object, "height"));
    const Json& bytes = member(record, "bytes");
    const std::string sha256 = textOf(member(record, "sha256"));
    if (bytes.is_number_integer() && integerOf(bytes) >= 0 && sha256.size() == 64 &&
        sha256.find_first_not_of("0123456789abcdef") == std::string::npos)
        image.file = FileDigest{integerOf(bytes), sha256};
    return image;
}

// The largest regions of a pair, as many as the line lists.
std::vector<Region> regionsOf(const Json& list)
{
    std::vector<Region> regions;
    if (!list.is_array())
        return regions;
    for (const Json& item : list) {
        Region region;
        region.x = sideOf(member(item, "x"));
        region.y = sideOf(member(item, "y"));
        region.width = sideOf(member(item, "width"));
        region.height = sideOf(member(item, "height"));
        region.pixels = integerOf(member(item, "pixels"));
        regions.push_back(region);
    }
    return regions;
}

// An entry from one line; false when the line is not one of ours.
bool entryOf(const Json& line, EntryResult& r)
{
    const Json& path = member(line, "path");
    const Json& status = member(line, "status");
    if (!path.is_string() || !status.is_string() || !StatusNamed(status.get<std::string>()))
        return false;
    r.path = path.get<std::string>();
    r.status = *StatusNamed(status.get<std::string>());
    r.message = textOf(member(line, "message"));
    r.pictures = textOf(member(line, "pictures"));
    r.first = imageOf(member(line, "first"), member(member(line, "files"), "first"));
    r.second = imageOf(member(line, "second"), member(member(line, "files"), "second"));
    if (r.compared()) {
        r.total = integerOf(member(line, "total"));
        r.unmatched = integerOf(member(line, "unmatched"));
        r.matchRate = rateOf(member(line, "matchRate"));
        const Json& map = member(line, "map");
        r.mapWidth = sideOf(member(map, "width"));
        r.mapHeight = sideOf(member(map, "height"));
        r.regions = regionsOf(member(member(line, "regions"), "largest"));
    }
    // A picture folder must be one of ours: never a path that leaves the report.
    if (r.pictures.rfind("pairs/", 0) != 0 || r.pictures.find('/', 6) != std::string::npos ||
        r.pictures.find("..") != std::string::npos)
        r.pictures.clear();
    return true;
}

// How a shard compared, from a compared pair's line.
std::string settingsOf(const Json& line)
{
    RunSettings settings;
    settings.method = textOf(member(line, "method"));
    settings.luminance = thresholdOf(member(line, "luminanceThreshold"));
    settings.range = thresholdOf(member(line, "rangeThreshold"));
    return SettingsText(settings);
}

} // namespace

std::string PairResultLine(const EntryResult& result, const ComparisonFacts& facts)
{
    return head(result) + "," + JsonReportFields(facts) + "}";
}

std::string LoneResultLine(const EntryResult& result)
{
    std::string json = head(result);
    if (!result.first.path.empty())
        json += ",\"first\":" + JsonImageObject(result.first, false);
    if (!result.second.path.empty())
        json += ",\"second\":" + JsonImageObject(result.second, false);
    return json + "}";
}

std::string PictureFolderName(const std::string& path)
{
    uint64_t hash = 0xcbf29ce484222325ull; // 64-bit FNV-1a
    for (const char c : path) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    return name;
}

MergedResults ReadShardResults(const std::vector<std::string>& shards)
{
    MergedResults merged;
    for (const std::string& shard : shards) {
        const bool folder = isFolder(shard);
        const std::string file = folder ? JoinPath(shard, kResultLines) : shard;
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            merged.problems.push_back("cannot read " + file);
            continue;
        }
        std::string text;
        for (int64_t number = 1; std::getline(in, text); ++number) {
            if (text.empty())
                continue;
            const std::optional<Json> line = parseLine(text);
            EntryResult r;
            if (!line || !entryOf(*line, r)) {
                merged.problems.push_back(file + ":" + std::to_string(number) + ": not a line of results");
                continue;
            }
            if (merged.settings.empty() && r.compared())
                merged.settings = settingsOf(*line);
            if (folder && !r.pictures.empty())
                r.picturesSource = JoinPath(shard, r.pictures);
            else
                r.pictures.clear();
            r.json = text;
            merged.results.push_back(std::move(r));
        }
        if (in.bad())
            merged.problems.push_back("cannot read " + file);
    }
    std::stable_sort(merged.results.begin(), merged.results.end(),
                     [](const EntryResult& a, const EntryResult& b) { return a.path < b.path; });
    const auto repeated = std::unique(merged.results.begin(), merged.results.end(),
                                      [](const EntryResult& a, const EntryResult& b) { return a.path == b.path; });
    if (repeated != merged.results.end())
        merged.problems.push_back(std::to_string(merged.results.end() - repeated) +
                                  " entries appear in more than one shard; the first of each is kept");
    merged.results.erase(repeated, merged.results.end());
    return merged;
}
