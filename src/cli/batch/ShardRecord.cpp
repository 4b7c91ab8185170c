/*
 * Writes and reads the line that ties a shard to its run. ShardRecordLine builds the JSON text by
 * hand; ShardRecordOf checks types and ranges before it fills a record, and gives nothing if one
 * check fails. The options are read back in two forms: names with JSON text, which the merge
 * compares exactly, and RunSettings, which it words for people.
 */
#include "batch/ShardRecord.h"

#include <algorithm>

#include "JsonReport.h"
#include "Sha256.h"
#include "Utf8Text.h"

namespace {

std::string numberOrNull(const std::optional<int64_t>& value)
{
    return value ? std::to_string(*value) : "null";
}

// The options object, its members in the order of their names (as the
// reader keeps them).
std::string optionsObject(const ComparisonOptions& options, const std::string& maskDigest)
{
    // Taken from the reduced settings, so a threshold the method does not use is written as null.
    // The mask goes in by its digest, not its path: shards that read the same mask from different
    // places still agree.
    const RunSettings s = SettingsOf(options);
    return std::string("{\"allowSizeChange\":") + (s.allowSizeChange ? "true" : "false") +
           ",\"ignoreMask\":" + (options.ignorePath ? JsonString(maskDigest) : "null") +
           ",\"luminanceThreshold\":" + numberOrNull(s.luminance) +
           ",\"maxUnmatched\":" + numberOrNull(s.maxUnmatched) + ",\"method\":" + JsonString(s.method) +
           ",\"minRateHundredths\":" + numberOrNull(s.minRateHundredths) +
           ",\"rangeThreshold\":" + numberOrNull(s.range) + ",\"regions\":" + std::to_string(options.regions) + "}";
}

// Lower case only, because digests are later compared as text.
bool isDigest(const std::string& text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// A whole number within [low, high], or nothing.
std::optional<int64_t> within(const Json& value, int64_t low, int64_t high)
{
    const std::optional<int64_t> number = IntegerOf(value);
    if (!number || *number < low || *number > high)
        return std::nullopt;
    return number;
}

RunSettings settingsOf(const Json& options, const Json& ignore)
{
    RunSettings s;
    s.method = TextOf(MemberOf(options, "method"));
    s.luminance = IntegerOf(MemberOf(options, "luminanceThreshold"));
    s.range = IntegerOf(MemberOf(options, "rangeThreshold"));
    if (ignore.is_string())
        s.ignorePath = ignore.get<std::string>();
    s.maxUnmatched = IntegerOf(MemberOf(options, "maxUnmatched"));
    s.minRateHundredths = IntegerOf(MemberOf(options, "minRateHundredths"));
    s.allowSizeChange = MemberOf(options, "allowSizeChange") == true;
    return s;
}

} // namespace

std::string ShardRecordLine(const Shard& shard, const ComparisonOptions& options, const std::string& maskDigest,
                            const std::vector<std::string>& paths, int64_t skipped)
{
    // `paths` is the whole run's list, not this shard's part, so each shard of a run writes the
    // same count and digest. The mask's path stands outside "options", where a difference does not
    // stop a merge.
    return std::string("{\"") + kRecordMember + "\":\"shard\",\"shard\":" + std::to_string(shard.index) +
           ",\"shards\":" + std::to_string(shard.count) + ",\"entries\":" + std::to_string(paths.size()) +
           ",\"listDigest\":\"" + ListDigest(paths) + "\",\"skipped\":" + std::to_string(skipped) +
           ",\"ignore\":" + (options.ignorePath ? JsonString(*options.ignorePath) : "null") +
           ",\"options\":" + optionsObject(options, maskDigest) + "}";
}

std::string ListDigest(const std::vector<std::string>& paths)
{
    Sha256 digest;
    for (const std::string& path : paths) {
        // The merge recomputes this digest from paths read back from JSON, where invalid bytes are
        // already replaced; hashing the raw bytes here would give another digest.
        digest.add(ValidUtf8(path));
        // The zero byte keeps "ab", "c" apart from "a", "bc". Its length is given because a plain
        // "\0" literal would make an empty view.
        digest.add(std::string_view("\0", 1));
    }
    return digest.hex();
}

bool IsRecordLine(const Json& line)
{
    return line.is_object() && line.contains(kRecordMember);
}

std::optional<ShardRecord> ShardRecordOf(const Json& line)
{
    const Json& options = MemberOf(line, "options");
    const auto count = within(MemberOf(line, "shards"), 1, kMostShards);
    // Without a valid count the upper bound is 0, so the range is empty and the index fails too.
    const auto index = within(MemberOf(line, "shard"), 1, count.value_or(0));
    const auto entries = within(MemberOf(line, "entries"), 0, INT64_MAX);
    const auto skipped = within(MemberOf(line, "skipped"), 0, INT64_MAX);
    const std::string digest = TextOf(MemberOf(line, "listDigest"));
    const Json& ignore = MemberOf(line, "ignore");
    if (MemberOf(line, kRecordMember) != "shard" || !options.is_object() || !count || !index || !entries ||
        !skipped || !isDigest(digest) || !(ignore.is_null() || ignore.is_string()) ||
        !MemberOf(options, "method").is_string())
        return std::nullopt;
    ShardRecord record;
    record.shard = Shard{static_cast<int>(*index), static_cast<int>(*count), true};
    record.entries = *entries;
    record.listDigest = digest;
    record.skipped = *skipped;
    // Names are kept as they come, known here or not, so an option that only one shard has still
    // shows up as a difference.
    for (const auto& [name, value] : options.items())
        record.options.emplace_back(name, value.dump());
    record.settings = settingsOf(options, ignore);
    return record;
}

// Shares are dealt in turn, so 17 entries over 4 shards give 5, 4, 4 and 4: (17 - 1) / 4 + 1 = 5
// for the first, (17 - 2) / 4 + 1 = 4 for the second. The test handles lists shorter than the
// index: with 3 entries, shard 4 would otherwise get (3 - 4) / 4 + 1 = 1, as division truncates
// towards zero.
int64_t ShareOf(int64_t entries, int index, int count)
{
    return entries >= index ? (entries - index) / count + 1 : 0;
}
