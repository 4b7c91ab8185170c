#pragma once
// A small, strict JSON reader, for the shards' JSON Lines that --merge reads
// (and the tests' checks of the output): anything that is not one
// well-formed JSON value (with nothing after it), or that nests deeper than
// kMostJsonDepth, fails to parse.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline constexpr int kMostJsonDepth = 64;

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string text; // a string's value, or a number as written
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    // The member `name` of an object; a Null value when there is none.
    const JsonValue& operator[](const std::string& name) const;
    bool has(const std::string& name) const { return members.count(name) != 0; }
};

// The value `text` holds, or nothing when it is not valid JSON.
std::optional<JsonValue> ParseJson(const std::string& text);
