#pragma once
// The comparison's outcome as one JSON object, for --json.

#include <cstdint>
#include <string>

#include "CompareOptions.h"

struct ImageFacts {
    std::string path;
    int32_t width = 0;
    int32_t height = 0;
};

struct ComparisonFacts {
    ImageFacts first;
    ImageFacts second;
    int32_t mapWidth = 0;
    int32_t mapHeight = 0;
    int64_t matched = 0;
    CompareMethod method = CompareMethod::Exact;
    int luminance = 0;
    int range = 0;
};

// One line, ending in "\n". The layout is described in the --help text;
// schemaVersion changes when a field changes meaning or goes away.
std::string BuildJsonReport(const ComparisonFacts& facts);

// `text` as a quoted JSON string. Bytes that are not valid UTF-8 become U+FFFD.
std::string JsonString(const std::string& text);
