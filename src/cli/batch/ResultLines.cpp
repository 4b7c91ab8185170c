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
    r.firstPath = TextOf(MemberOf(MemberOf(line, "first"), "path"));
    r.secondPath = TextOf(MemberOf(MemberOf(line, "second"), "path"));
    if (r.compared()) {
        r.total = integerOf(MemberOf(line, "total"));
        r.unmatched = integerOf(MemberOf(line, "unmatched"));
        r.matchRate = rateOf(MemberOf(line, "matchRate"));
        const auto size = [&](const char* image, const char* side) {
            return static_cast<int32_t>(std::clamp<int64_t>(integerOf(MemberOf(MemberOf(line, image), side)), 0, INT32_MAX));
        };
        r.firstWidth = size("first", "width");
        r.firstHeight = size("first", "height");
        r.secondWidth = size("second", "width");
        r.secondHeight = size("second", "height");
        r.mapWidth = size("map", "width");
        r.mapHeight = size("map", "height");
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

ShardInput ReadShard(const std::string& shard)
{
    ShardInput input;
    input.name = shard;
    const bool folder = isFolder(shard);
    const std::string file = folder ? JoinPath(shard, kResultLines) : shard;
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
        if (std::exchange(first, false)) {
            input.record = record ? ShardRecordOf(*line) : std::nullopt;
            if (!input.record) {
                input.problems.push_back(place + "not a shard's record: only the output of --batch --shard K/N merges");
                return input;
            }
            continue;
        }
        if (record) {
            input.problems.push_back(place + "a second shard's record");
            continue;
        }
        EntryResult r;
        if (!line || !entryOf(*line, r)) {
            input.problems.push_back(place + "not a line of results");
            continue;
        }
        if (folder && !r.pictures.empty())
            r.picturesSource = JoinPath(shard, r.pictures);
        else
            r.pictures.clear();
        r.json = text;
        input.entries.push_back(std::move(r));
    }
    if (in.bad())
        input.problems.push_back("cannot read " + file);
    else if (first)
        input.problems.push_back(file + ": empty: no shard's record");
    return input;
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
