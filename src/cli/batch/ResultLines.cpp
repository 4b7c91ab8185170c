#include "batch/ResultLines.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>

#include "JsonValue.h"
#include "batch/BatchTree.h"

namespace {

std::string head(const EntryResult& r)
{
    std::string json = "{\"path\":" + JsonString(r.path) + ",\"status\":\"" + StatusName(r.status) + "\"";
    if (!r.message.empty())
        json += ",\"message\":" + JsonString(r.message);
    if (!r.pictures.empty())
        json += ",\"pictures\":" + JsonString(r.pictures);
    return json;
}

bool isFolder(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A whole number as written, or 0 when it is not one that fits.
int64_t integerOf(const JsonValue& value)
{
    int64_t number = 0;
    if (value.kind != JsonValue::Kind::Number)
        return 0;
    const char* end = value.text.data() + value.text.size();
    const auto [stop, error] = std::from_chars(value.text.data(), end, number);
    return error == std::errc() && stop == end ? number : 0;
}

// An entry from one line; false when the line is not one of ours.
bool entryOf(const JsonValue& line, EntryResult& r)
{
    const JsonValue& path = line["path"];
    const JsonValue& status = line["status"];
    if (line.kind != JsonValue::Kind::Object || path.kind != JsonValue::Kind::String ||
        status.kind != JsonValue::Kind::String || !StatusNamed(status.text))
        return false;
    r.path = path.text;
    r.status = *StatusNamed(status.text);
    r.message = line["message"].text;
    r.pictures = line["pictures"].text;
    r.firstPath = line["first"]["path"].text;
    r.secondPath = line["second"]["path"].text;
    if (r.compared()) {
        r.total = integerOf(line["total"]);
        r.unmatched = integerOf(line["unmatched"]);
        r.matchRate = line["matchRate"].text;
        r.mapWidth = static_cast<int32_t>(std::clamp<int64_t>(integerOf(line["map"]["width"]), 0, INT32_MAX));
        r.mapHeight = static_cast<int32_t>(std::clamp<int64_t>(integerOf(line["map"]["height"]), 0, INT32_MAX));
    }
    // A picture folder must be one of ours: never a path that leaves the report.
    if (r.pictures.rfind("pairs/", 0) != 0 || r.pictures.find('/', 6) != std::string::npos ||
        r.pictures.find("..") != std::string::npos)
        r.pictures.clear();
    return true;
}

std::string settingsOf(const JsonValue& line)
{
    std::string text = "method " + line["method"].text;
    if (line["luminanceThreshold"].kind == JsonValue::Kind::Number)
        text += ", luminance threshold " + line["luminanceThreshold"].text;
    if (line["rangeThreshold"].kind == JsonValue::Kind::Number)
        text += ", range " + line["rangeThreshold"].text;
    return text;
}

} // namespace

std::string PairResultLine(const EntryResult& result, const ComparisonFacts& facts)
{
    return head(result) + "," + JsonReportFields(facts) + "}";
}

std::string LoneResultLine(const EntryResult& result)
{
    std::string json = head(result);
    if (!result.firstPath.empty())
        json += ",\"first\":{\"path\":" + JsonString(result.firstPath) + "}";
    if (!result.secondPath.empty())
        json += ",\"second\":{\"path\":" + JsonString(result.secondPath) + "}";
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
            const std::optional<JsonValue> line = ParseJson(text);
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
