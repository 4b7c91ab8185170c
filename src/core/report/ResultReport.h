#pragma once
// The text of the result report: seven lines, each ending in "\r\n", UTF-8.

#include <cstdint>
#include <string>

// The match rate in percent, cut (not rounded) to hundredths, computed in
// double precision in a fixed order: matched * 100 (exact, 64-bit), / total,
// * 100.0, truncated, / 100.0.
double MatchRate(int64_t matched, int64_t total);

// The same rate in whole hundredths of a percent (MatchRate * 100, exactly).
int64_t MatchRateHundredths(int64_t matched, int64_t total);

// The report for a map of width x height pixels of which `matched` matched.
// The window's maps hold fewer than 2^31 pixels; the command line's may hold
// more, so the counts are 64-bit.
std::string BuildResultReport(int32_t width, int32_t height, int64_t matched);

// The report of a comparison that left `ignored` pixels of the width x height
// area out: the total, the unmatched count and the rate leave them out too,
// and an eighth line, in the same layout, counts them.
std::string BuildResultReportIgnoring(int32_t width, int32_t height, int64_t matched, int64_t ignored);
