/*
 * Joins the shards of one run into a single list in the original order, or collects the reasons
 * why it cannot. The stages depend on each other: notOneRun establishes a common shard count,
 * sharesOf uses that count to place each shard in its slot and check its size, and interleave then
 * follows those slots without further checks. Results, settings and the skipped count are handed
 * over only when no stage found a problem.
 */
#include "batch/ShardSet.h"

#include <algorithm>

namespace {

std::string shareText(int index, int count)
{
    return std::to_string(index) + "/" + std::to_string(count);
}

// The shard must have a record; callers check that first.
std::string named(const ShardInput& shard)
{
    return shard.name + " (shard " + shareText(shard.record->shard.index, shard.record->shard.count) + ")";
}

// The value of the option `name` in `options`, or null when it has none.
const std::string* optionValue(const std::vector<std::pair<std::string, std::string>>& options, const std::string& name)
{
    for (const auto& option : options)
        if (option.first == name)
            return &option.second;
    return nullptr;
}

// The options whose values differ between two records, by name.
std::string differingOptions(const ShardRecord& a, const ShardRecord& b)
{
    // The first loop finds changed values and options only `a` has, the second those only `b` has.
    std::vector<std::string> names;
    for (const auto& option : a.options) {
        const std::string* other = optionValue(b.options, option.first);
        if (other == nullptr || *other != option.second)
            names.push_back(option.first);
    }
    for (const auto& option : b.options)
        if (optionValue(a.options, option.first) == nullptr)
            names.push_back(option.first);
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// Why two shards are not of one run; empty when they may be.
std::string notOneRun(const ShardInput& a, const ShardInput& b)
{
    // Only the first difference is told. The digest comes after the count, so its message can say
    // that both lists have the same length.
    const ShardRecord& x = *a.record;
    const ShardRecord& y = *b.record;
    const std::string both = named(a) + " and " + named(b);
    if (x.shard.count != y.shard.count)
        return both + " are shards of different runs: " + std::to_string(x.shard.count) + " and " +
               std::to_string(y.shard.count) + " shards";
    if (x.options != y.options)
        return both + " compared with different options: " + differingOptions(x, y);
    if (x.entries != y.entries)
        return both + " compared different lists of entries: " + std::to_string(x.entries) + " and " +
               std::to_string(y.entries) + " entries";
    if (x.listDigest != y.listDigest)
        return both + " compared different lists of entries: " + std::to_string(x.entries) +
               " entries each, not of the same paths";
    return {};
}

// "shard 3 of 4 is missing", "shards 2 to 4 of 4 are missing": one line a
// run of missing shards.
void sayMissing(const std::vector<const ShardInput*>& byShare, int count, std::vector<std::string>& problems)
{
    for (int k = 1; k <= count;) {
        if (byShare[static_cast<std::size_t>(k)] != nullptr) {
            ++k;
            continue;
        }
        // With 4 shards and only the first given, k = 2 and `last` runs on to 4, which gives one
        // line for all three. Testing `last < count` first keeps the look ahead inside the vector.
        int last = k;
        while (last < count && byShare[static_cast<std::size_t>(last) + 1] == nullptr)
            ++last;
        const std::string of = " of " + std::to_string(count);
        problems.push_back(last == k ? "shard " + std::to_string(k) + of + " is missing"
                                     : "shards " + std::to_string(k) + " to " + std::to_string(last) + of +
                                           " are missing");
        k = last + 1;
    }
}

// Each share once, each holding as many entries as its share of the list.
std::vector<const ShardInput*> sharesOf(const std::vector<ShardInput>& shards, const ShardRecord& run,
                                        std::vector<std::string>& problems)
{
    const int count = run.shard.count;
    // Slot 0 stays unused so that a shard's index is its slot. The pointers lead into `shards`,
    // which must not change or go away while they are in use.
    std::vector<const ShardInput*> byShare(static_cast<std::size_t>(count) + 1, nullptr);
    for (const ShardInput& shard : shards) {
        // Its slot stays empty, so its share may also be reported as missing.
        if (!shard.record)
            continue;
        const int k = shard.record->shard.index;
        // A reference to the slot itself, so the assignment below fills it. A second shard with
        // the same index leaves the first in place and its entries are not counted.
        const ShardInput*& taken = byShare[static_cast<std::size_t>(k)];
        if (taken != nullptr) {
            problems.push_back("shard " + shareText(k, count) + " is given twice: " + taken->name + " and " +
                               shard.name);
            continue;
        }
        taken = &shard;
        const int64_t share = ShareOf(run.entries, k, count);
        if (static_cast<int64_t>(shard.entries.size()) != share)
            problems.push_back(named(shard) + " holds " + std::to_string(shard.entries.size()) +
                               " entries, not the " + std::to_string(share) + " of its share of " +
                               std::to_string(run.entries));
    }
    sayMissing(byShare, count, problems);
    return byShare;
}

// The shares' entries in the order of the whole list, checked to be that
// list: entry i from share i mod N, each path once, the digest the records
// give.
bool interleave(const std::vector<const ShardInput*>& byShare, const ShardRecord& run,
                std::vector<EntryResult>& results)
{
    // Needs each slot filled and each shard holding exactly its share, or the lookups below would
    // go out of bounds.
    const std::size_t count = static_cast<std::size_t>(run.shard.count);
    results.reserve(static_cast<std::size_t>(run.entries));
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < static_cast<std::size_t>(run.entries); ++i) {
        // The inverse of the dealing: with 2 shards, i = 4 takes entry 4 / 2 = 2, the third, of
        // shard 4 % 2 + 1 = 1.
        const ShardInput& shard = *byShare[i % count + 1];
        results.push_back(shard.entries[i / count]);
        paths.push_back(results.back().path);
        // Strictly ascending, so a repeated path fails as well as one out of order.
        if (i > 0 && !(paths[i - 1] < paths[i]))
            return false;
    }
    // Catches a path that was altered but still fits the order and the count.
    return ListDigest(paths) == run.listDigest;
}

} // namespace

MergedShards MergeShards(std::vector<ShardInput> shards)
{
    MergedShards merged;
    // Reading problems do not stop the merge yet; the checks below add theirs, so that one run
    // reports as much as it can.
    for (ShardInput& shard : shards)
        merged.problems.insert(merged.problems.end(), shard.problems.begin(), shard.problems.end());
    // This record stands for the run. With no record at all there is nothing to compare, and the
    // reading problems are the whole answer.
    const auto first = std::find_if(shards.begin(), shards.end(), [](const ShardInput& s) { return s.record.has_value(); });
    if (first == shards.end())
        return merged;
    bool oneRun = true;
    // Comparing each with the first is enough, as what equals the first is equal among itself. The
    // first also meets itself, which finds no difference.
    for (const ShardInput& shard : shards)
        if (shard.record)
            if (std::string why = notOneRun(*first, shard); !why.empty()) {
                merged.problems.push_back(std::move(why));
                oneRun = false;
            }
    // Shards of different runs may have indexes beyond the first one's count, which sharesOf would
    // use as slots.
    if (!oneRun)
        return merged;
    const ShardRecord& run = *first->record;
    const std::vector<const ShardInput*> byShare = sharesOf(shards, run, merged.problems);
    // Also stops for problems from reading, even when the shares are complete.
    if (!merged.problems.empty())
        return merged;
    if (!interleave(byShare, run, merged.results)) {
        // interleave may have stopped halfway, leaving part of the list.
        merged.results.clear();
        merged.problems.push_back("the shards' entries are not the list their records describe: a shard was "
                                  "changed after its run");
        return merged;
    }
    // The wording comes from the first record, so if the shards name the mask by different paths,
    // the first one's is shown.
    merged.settings = SettingsText(run.settings);
    merged.skipped = run.skipped;
    return merged;
}
