#pragma once
// The tests' view of the JSON that ortlan-compare prints: parsed by
// nlohmann's strict parser into a tree whose numbers keep the text the
// program wrote (a match rate of "100.00" reads as written, not as 100), so
// that the tests check the text as well as the value. A document that is not
// one well-formed JSON value, or an object naming a member twice, does not
// parse.

#include <map>
#include <optional>
#include <string>
#include <vector>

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
