#include "batch/ResultLines.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <utility>

#include "batch/BatchTree.h"
#include "batch/JsonLine.h"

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

// A whole number, or 0 when it is not one that fits.
int64_t integerOf(const Json& value)
{
    return IntegerOf(value).value_or(0);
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
    image.path = TextOf(MemberOf(object, "path"));
    image.width = sideOf(MemberOf(object, "width"));
    image.height = sideOf(MemberOf(object, "height"));
    const Json& bytes = MemberOf(record, "bytes");
    const std::string sha256 = TextOf(MemberOf(record, "sha256"));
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
        region.x = sideOf(MemberOf(item, "x"));
        region.y = sideOf(MemberOf(item, "y"));
        region.width = sideOf(MemberOf(item, "width"));
        region.height = sideOf(MemberOf(item, "height"));
        region.pixels = integerOf(MemberOf(item, "pixels"));
        regions.push_back(region);
    }
    return regions;
}

// An entry from one line; false when the line is not one of ours.
bool entryOf(const Json& line, EntryResult& r)
{
    const Json& path = MemberOf(line, "path");
    const Json& status = MemberOf(line, "status");
    if (!path.is_string() || !status.is_string() || !StatusNamed(status.get<std::string>()))
        return false;
    r.path = path.get<std::string>();
    r.status = *StatusNamed(status.get<std::string>());
    r.message = TextOf(MemberOf(line, "message"));
    r.pictures = TextOf(MemberOf(line, "pictures"));
    r.first = imageOf(MemberOf(line, "first"), MemberOf(MemberOf(line, "files"), "first"));
    r.second = imageOf(MemberOf(line, "second"), MemberOf(MemberOf(line, "files"), "second"));
    if (r.compared()) {
        r.total = integerOf(MemberOf(line, "total"));
        r.unmatched = integerOf(MemberOf(line, "unmatched"));
        r.matchRate = rateOf(MemberOf(line, "matchRate"));
        const Json& map = MemberOf(line, "map");
        r.mapWidth = sideOf(MemberOf(map, "width"));
        r.mapHeight = sideOf(MemberOf(map, "height"));
        r.regions = regionsOf(MemberOf(MemberOf(line, "regions"), "largest"));
    }
    // A picture folder must be one of ours, "pairs/" and a name of letters
    // and digits: never a path that leaves the report or names its folders.
    const std::string name = r.pictures.rfind("pairs/", 0) == 0 ? r.pictures.substr(6) : std::string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
        r.pictures.clear();
    return true;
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

namespace {

// The lines of a run read back. A shard's begin with its record: `shardOnly`
// asks for it (--merge); otherwise it may be there or not (--approve).
ShardInput readLines(const std::string& results, bool shardOnly)
{
    ShardInput input;
    input.name = results;
    const bool folder = isFolder(results);
    const std::string file = folder ? JoinPath(results, kResultLines) : results;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        input.problems.push_back("cannot read " + file);
        return input;
    }
    std::string text;
    bool first = true;
    for (int64_t number = 1; std::getline(in, text); ++number) {
        if (text.empty())
            continue;
        const std::string place = file + ":" + std::to_string(number) + ": ";
        const std::optional<Json> line = ParseJsonLine(text);
        const bool record = line && IsRecordLine(*line);
        if (std::exchange(first, false) && (record || shardOnly)) {
            input.record = record ? ShardRecordOf(*line) : std::nullopt;
            if (!input.record) {
                input.problems.push_back(place + "not a shard's record: only the output of --batch --shard K/N merges");
                return input;
            }
            continue;
        }
        if (record) {
            input.problems.push_back(place + (input.record ? "a second shard's record" : "a shard's record after entries"));
            continue;
        }
        EntryResult r;
        if (!line || !entryOf(*line, r)) {
            input.problems.push_back(place + "not a line of results");
            continue;
        }
        if (folder && !r.pictures.empty())
            r.picturesSource = JoinPath(results, r.pictures);
        else
            r.pictures.clear();
        r.json = text;
        input.entries.push_back(std::move(r));
    }
    if (in.bad())
        input.problems.push_back("cannot read " + file);
    else if (first && shardOnly)
        input.problems.push_back(file + ": empty: no shard's record");
    return input;
}

} // namespace

ShardInput ReadShard(const std::string& shard)
{
    return readLines(shard, true);
}

ShardInput ReadRunResults(const std::string& results)
{
    return readLines(results, false);
}

std::string WithoutMember(const std::string& line, const std::string& name)
{
    // The members of the outermost object, found by walking its text: a
    // string ends at an unescaped quote; brackets nest.
    const std::string key = "\"" + name + "\"";
    int depth = 0;
    std::size_t memberStart = 0; // after the '{' or ',' before the member
    for (std::size_t at = 0; at < line.size(); ++at) {
        const char c = line[at];
        if (c == '"') {
            const std::size_t stringStart = at;
            for (++at; at < line.size() && line[at] != '"'; ++at)
                at += line[at] == '\\' ? 1 : 0;
            const bool isKey = depth == 1 && line.compare(stringStart, at + 1 - stringStart, key) == 0 &&
                               line.find_first_not_of(" \t", at + 1) < line.size() &&
                               line[line.find_first_not_of(" \t", at + 1)] == ':';
            if (!isKey)
                continue;
            // Up to the ',' or '}' that ends the value.
            std::size_t end = at + 1;
            for (int nested = 0; end < line.size(); ++end) {
                const char e = line[end];
                if (e == '"') {
                    for (++end; end < line.size() && line[end] != '"'; ++end)
                        end += line[end] == '\\' ? 1 : 0;
                } else if (e == '{' || e == '[') {
                    ++nested;
                } else if ((e == '}' || e == ']') && nested > 0) {
                    --nested;
                } else if (nested == 0 && (e == ',' || e == '}')) {
                    break;
                }
            }
            // The comma before the member goes with it; for a first member,
            // the one after it.
            if (line[memberStart - 1] == ',')
                return line.substr(0, memberStart - 1) + line.substr(end);
            return line.substr(0, memberStart) + line.substr(end < line.size() && line[end] == ',' ? end + 1 : end);
        }
        if (c == '{' || c == '[')
            ++depth;
        else if (c == '}' || c == ']')
            --depth;
        if (depth == 1 && (c == '{' || c == ','))
            memberStart = at + 1;
    }
    return line;
}
