/*
 * Reduces the comparison options to those that matter for the chosen method, then words them as
 * one line. SettingsOf leaves a threshold empty when the method does not use it, and SettingsText
 * prints just what is set, so the wording needs no knowledge of the methods.
 */
#include "batch/SettingsText.h"

#include <cstdio>

RunSettings SettingsOf(const ComparisonOptions& options)
{
    const CompareSettings& s = options.settings;
    RunSettings settings;
    settings.method = MethodName(s.method);
    // Shard records are built from these settings too, so two exact runs given different luminance
    // thresholds still count as having the same options.
    if (s.method != CompareMethod::Exact)
        settings.luminance = s.luminance;
    if (s.method == CompareMethod::Neighbourhood)
        settings.range = s.range;
    settings.ignorePath = options.ignorePath;
    settings.ignoreRegions = options.ignoreRegions;
    settings.maxUnmatched = options.maxUnmatched;
    settings.minRateHundredths = options.minRateHundredths;
    settings.allowSizeChange = options.allowSizeChange;
    return settings;
}

std::string SettingsText(const RunSettings& settings)
{
    std::string text = "method " + settings.method;
    if (settings.luminance)
        text += ", luminance threshold " + std::to_string(*settings.luminance);
    if (settings.range)
        text += ", range " + std::to_string(*settings.range);
    if (settings.ignorePath)
        text += ", ignore mask " + *settings.ignorePath;
    for (const IgnoreRegion& r : settings.ignoreRegions)
        text += ", ignore region " + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) +
                "," + std::to_string(r.height);
    if (settings.maxUnmatched)
        text += ", at most " + std::to_string(*settings.maxUnmatched) + " unmatched pixels";
    // Integer arithmetic keeps the rate exact, with no rounding: 9950 gives "99.50", and the
    // padding to two digits makes 9905 "99.05" rather than "99.5".
    if (const auto& rate = settings.minRateHundredths) {
        char percent[32];
        std::snprintf(percent, sizeof percent, "%lld.%02lld", static_cast<long long>(*rate / 100),
                      static_cast<long long>(*rate % 100));
        text += ", a match rate of at least " + std::string(percent) + " %";
    }
    if (settings.allowSizeChange)
        text += ", size changes allowed";
    return text;
}
