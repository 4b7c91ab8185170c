#include "batch/JsonLine.h"

namespace {

// Lines whose objects and arrays nest deeper than this are not ours, and are
// refused.
constexpr int kMostDepth = 64;

} // namespace

std::optional<Json> ParseJsonLine(const std::string& text)
{
    bool tooDeep = false;
    // The parser counts the containers around the one that opens.
    const Json::parser_callback_t depthCheck = [&](int depth, Json::parse_event_t event, Json&) {
        const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        tooDeep = tooDeep || (opens && depth >= kMostDepth);
        return !tooDeep;
    };
    Json line = Json::parse(text, depthCheck, false);
    if (tooDeep || line.is_discarded())
        return std::nullopt;
    return line;
}

const Json& MemberOf(const Json& object, const char* name)
{
    static const Json none;
    if (!object.is_object())
        return none;
    const auto found = object.find(name);
    return found == object.end() ? none : *found;
}

std::string TextOf(const Json& value)
{
    return value.is_string() ? value.get<std::string>() : std::string();
}

std::optional<int64_t> IntegerOf(const Json& value)
{
    if (!value.is_number_integer() || (value.is_number_unsigned() && value.get<uint64_t>() > INT64_MAX))
        return std::nullopt;
    return value.get<int64_t>();
}
