#pragma once
// One line of a shard's JSON Lines read with nlohmann-json, and the few
// questions the merge asks of it. For the readers of the lines only.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

using Json = nlohmann::json;

// A line parsed, or nothing when it is not one JSON value or nests deeper
// than any line of ours (64 containers).
std::optional<Json> ParseJsonLine(const std::string& text);

// A member of an object; null when there is none (or no object).
const Json& MemberOf(const Json& object, const char* name);

// A string's text, or empty for anything else.
std::string TextOf(const Json& value);

// A whole number that fits in 64 bits, or nothing.
std::optional<int64_t> IntegerOf(const Json& value);
