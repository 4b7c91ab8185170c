#pragma once
// The line of a folder comparison's report that says how its pairs were
// compared, for a run's own options and for the merge of shards, which reads
// them back from a compared pair's JSON line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "options/Options.h"

struct RunSettings {
    std::string method;
    std::optional<int64_t> luminance; // when the method uses it
    std::optional<int64_t> range;     // when the method uses it
    std::optional<std::string> ignorePath;
    std::vector<IgnoreRegion> ignoreRegions;
    std::optional<int64_t> maxUnmatched;
    std::optional<int64_t> minRateHundredths;
    bool allowSizeChange = false;
};

RunSettings SettingsOf(const ComparisonOptions& options);

// "method tolerant, luminance threshold 4, ignore mask m.bmp, at most 5
// unmatched pixels, a match rate of at least 99.50 %, size changes allowed"
std::string SettingsText(const RunSettings& settings);
