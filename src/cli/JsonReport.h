#pragma once
// The comparison's outcome as one JSON object, for --json.

#include <cstdint>
#include <optional>
#include <string>

#include "Sha256.h"
#include "options/Options.h"
#include "analysis/PassAnalysis.h"

struct ImageFacts {
    std::string path;
    int32_t width = 0; // 0 x 0 while the picture was not read
    int32_t height = 0;
    // A folder comparison's record of the file, which --approve checks (its
    // lines hold it apart, under "files").
    std::optional<FileDigest> file = {};
};

// Whether two images differ in width or height (schema 2's sizesDiffer).
inline bool SizesDiffer(const ImageFacts& a, const ImageFacts& b)
{
    return a.width != b.width || a.height != b.height;
}

struct ComparisonFacts {
    ImageFacts first;
    ImageFacts second;
    int32_t mapWidth = 0;
    int32_t mapHeight = 0;
    int64_t matched = 0;
    int64_t ignored = 0; // left out of the total by the ignore mask
    CompareMethod method = CompareMethod::Exact;
    int luminance = 0;
    int range = 0;
    perceptual::Settings perceptual; // for the perceptual method
    PassAnalysisResult analysis; // for schema 2
};

// One line, ending in "\n". The layout is described in the --help text;
// schemaVersion changes when a field changes meaning or goes away. Schema 2
// holds every field of schema 1, unchanged, and adds the analysis.
std::string BuildJsonReport(const ComparisonFacts& facts, int schemaVersion = kLatestJsonSchema);

// The same object's members without its braces and line end, for objects
// that hold them among members of their own.
std::string JsonReportFields(const ComparisonFacts& facts, int schemaVersion = kLatestJsonSchema);

// The match rate as matchRate writes it: the report's cut rate, two decimals.
std::string JsonMatchRate(int64_t matched, int64_t total);

// An image's object: its path, and its size when it was read (always with
// `withSize`).
std::string JsonImageObject(const ImageFacts& image, bool withSize);

// `text` as a quoted JSON string. Bytes that are not valid UTF-8 become U+FFFD.
std::string JsonString(const std::string& text);
