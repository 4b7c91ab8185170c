/*
 * Builds the report by joining strings, with no tree in between: the helpers return finished
 * pieces of JSON text. JsonReportFields writes the schema 1 members in a fixed order and, from
 * schema 2 on, appends analysisFields, which ends with the perceptual members or their nulls.
 * Members that do not apply to the method are written as null, not left out, so the set of
 * top-level keys depends on the schema version alone. The appended pieces begin with their own
 * comma, so they can only follow another member.
 */
#include "JsonReport.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "Utf8Text.h"
#include "report/ResultReport.h"

namespace {

std::string regionObject(const Region& region)
{
    return "{\"x\":" + std::to_string(region.x) + ",\"y\":" + std::to_string(region.y) +
           ",\"width\":" + std::to_string(region.width) + ",\"height\":" + std::to_string(region.height) +
           ",\"pixels\":" + std::to_string(region.pixels) + "}";
}

// The comma goes before each element but the first, so 3, 0, 7 gives [3,0,7] and an empty range
// gives [].
template <class Iterator>
std::string numberList(Iterator begin, Iterator end)
{
    std::string json = "[";
    for (Iterator at = begin; at != end; ++at) {
        if (at != begin)
            json += ',';
        json += std::to_string(*at);
    }
    return json + "]";
}

// The perceptual method's settings and figures, last in schema 2.
std::string perceptualFields(const ComparisonFacts& facts)
{
    const perceptual::Counts& counts = facts.analysis.perceptual;
    // Held in a local so that the begin() and end() passed on below belong to one vector.
    const std::vector<int64_t> curve = counts.thresholdCurve();
    const std::optional<int32_t> passing = counts.smallestPassingStep();
    // The thresholds go in without quotes, so ThresholdText has to yield a valid JSON number. No
    // passing step becomes null.
    return std::string(",\"metric\":") + JsonString(MetricName(facts.perceptual.metric)) +
           ",\"threshold\":" + ThresholdText(facts.perceptual.threshold) +
           ",\"countAntialiased\":" + (facts.perceptual.countAntialiased ? "true" : "false") +
           ",\"antialiased\":" + std::to_string(counts.antialiased) +
           ",\"thresholdCurve\":" + numberList(curve.begin(), curve.end()) +
           ",\"smallestPassingThreshold\":" + (passing ? ThresholdText(*passing) : "null");
}

// The same fields for the other methods.
std::string perceptualNulls()
{
    return ",\"metric\":null,\"threshold\":null,\"countAntialiased\":null,\"antialiased\":null,"
           "\"thresholdCurve\":null,\"smallestPassingThreshold\":null";
}

// The fields schema 2 adds after those of schema 1.
std::string analysisFields(const ComparisonFacts& facts)
{
    const PassAnalysisResult& a = facts.analysis;
    std::string json = ",\"ignored\":" + std::to_string(facts.ignored);
    json += ",\"firstUnmatched\":";
    // Null tells "no unmatched pixel" apart from a real one at 0,0.
    json += a.hasFirstUnmatched ? "{\"x\":" + std::to_string(a.firstUnmatchedX) +
                                      ",\"y\":" + std::to_string(a.firstUnmatchedY) + "}"
                                : "null";
    // The count has its own field and is not the length of the list that follows, so a reader
    // should not derive one from the other.
    json += ",\"regions\":{\"count\":" + std::to_string(a.regionCount) + ",\"largest\":[";
    for (std::size_t i = 0; i < a.largestRegions.size(); ++i) {
        if (i != 0)
            json += ',';
        json += regionObject(a.largestRegions[i]);
    }
    json += "]}";
    // The perceptual method has its own curve in place of the luminance's.
    const bool perceptual = facts.method == CompareMethod::Perceptual;
    json += ",\"toleranceCurve\":" + (perceptual ? "null" : numberList(a.curve.begin(), a.curve.end()));
    // A negative result means that no luminance passes, and is written as null.
    const int passing = SmallestPassingLuminance(a.curve);
    json += ",\"smallestPassingLuminance\":" +
            (passing < 0 || perceptual ? std::string("null") : std::to_string(passing));
    const bool neighbourhood = facts.method == CompareMethod::Neighbourhood;
    json += ",\"matchedAtPlace\":" + (neighbourhood ? std::to_string(a.matchedAtPlace) : "null");
    // Matches found only by looking around are what remains of all matches: 950 matched with 900
    // at their own place gives 50.
    json += ",\"matchedViaNeighbour\":" + (neighbourhood ? std::to_string(facts.matched - a.matchedAtPlace) : "null");
    json += std::string(",\"sizesDiffer\":") + (SizesDiffer(facts.first, facts.second) ? "true" : "false");
    return json + (perceptual ? perceptualFields(facts) : perceptualNulls());
}

} // namespace

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        const std::size_t length = Utf8SequenceLength(text, at);
        // Length 0 marks a byte that starts no valid sequence. Only that one byte is replaced and
        // skipped, so valid text right after it is kept.
        if (length == 0) {
            out += "\xEF\xBF\xBD"; // U+FFFD
            ++at;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            // A multi-byte character is copied whole and unescaped; going byte by byte would test
            // its later bytes as if they started characters.
            out.append(text, at, length);
        }
        at += length;
    }
    return out + "\"";
}

std::string JsonImageObject(const ImageFacts& image, bool withSize)
{
    std::string json = "{\"path\":" + JsonString(image.path);
    // A width of 0 stands for a picture that was not read. Its size is then left out, unless the
    // caller wants the keys present regardless.
    if (withSize || image.width > 0)
        json += ",\"width\":" + std::to_string(image.width) + ",\"height\":" + std::to_string(image.height);
    return json + "}";
}

std::string JsonMatchRate(int64_t matched, int64_t total)
{
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.2f", MatchRate(matched, total));
    return rate;
}

std::string BuildJsonReport(const ComparisonFacts& facts, int schemaVersion)
{
    std::string json = "{";
    json += JsonReportFields(facts, schemaVersion);
    return json + "}\n";
}

std::string JsonReportFields(const ComparisonFacts& facts, int schemaVersion)
{
    // Pixels the mask leaves out are not in the total.
    const int64_t total = int64_t{facts.mapWidth} * facts.mapHeight - facts.ignored;
    const std::string rate = JsonMatchRate(facts.matched, total);
    // A threshold the method does not use is reported as null, even if the options hold a number
    // for it.
    const bool usesLuminance = facts.method == CompareMethod::Tolerant || facts.method == CompareMethod::Neighbourhood;
    const bool usesRange = facts.method == CompareMethod::Neighbourhood;

    std::string json = "\"schemaVersion\":" + std::to_string(schemaVersion);
    json += ",\"first\":" + JsonImageObject(facts.first, true);
    json += ",\"second\":" + JsonImageObject(facts.second, true);
    json += ",\"map\":{\"width\":" + std::to_string(facts.mapWidth) +
            ",\"height\":" + std::to_string(facts.mapHeight) + "}";
    json += ",\"total\":" + std::to_string(total);
    json += ",\"matched\":" + std::to_string(facts.matched);
    // Matched and unmatched add up to the total, not to the map's area: a 10 x 10 map with 4
    // ignored pixels has a total of 96, so 90 matched leaves 6 unmatched.
    json += ",\"unmatched\":" + std::to_string(total - facts.matched);
    json += ",\"matchRate\":" + rate;
    json += ",\"method\":" + JsonString(MethodName(facts.method));
    json += ",\"luminanceThreshold\":" + (usesLuminance ? std::to_string(facts.luminance) : "null");
    json += ",\"rangeThreshold\":" + (usesRange ? std::to_string(facts.range) : "null");
    // Appended last, so the schema 1 members keep their text and order in schema 2.
    if (schemaVersion >= 2)
        json += analysisFields(facts);
    return json;
}
