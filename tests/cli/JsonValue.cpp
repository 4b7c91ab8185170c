/*
 * Turns a JSON text into a JsonValue tree by handing nlohmann's SAX parser a handler that collects
 * the events. A scalar goes straight to its container, while an object or array waits on a stack
 * until its end event moves it, finished, into the one around it. Handlers return false to stop
 * the parse, and ParseJson then yields nothing.
 */
#include "JsonValue.h"

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// Builds the tree from the parser's events, containers on a stack of their own.
class TreeBuilder final : public nlohmann::json_sax<Json> {
public:
    JsonValue root;

    bool null() override { return put(JsonValue{}); }
    bool boolean(bool value) override
    {
        JsonValue v;
        v.kind = JsonValue::Kind::Bool;
        v.boolean = value;
        return put(std::move(v));
    }
    // Whole numbers arrive without their source text, so it is rebuilt from the value. The text
    // keeps digits that the double loses above 2^53.
    bool number_integer(number_integer_t value) override { return number(static_cast<double>(value), std::to_string(value)); }
    bool number_unsigned(number_unsigned_t value) override { return number(static_cast<double>(value), std::to_string(value)); }
    bool number_float(number_float_t value, const string_t& written) override { return number(value, written); }
    bool string(string_t& value) override
    {
        JsonValue v;
        v.kind = JsonValue::Kind::String;
        v.text = value;
        return put(std::move(v));
    }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(JsonValue::Kind::Object); }
    bool key(string_t& name) override
    {
        m_keys.push_back(name);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(JsonValue::Kind::Array); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    bool number(double value, const std::string& written)
    {
        JsonValue v;
        v.kind = JsonValue::Kind::Number;
        v.number = value;
        v.text = written;
        return put(std::move(v));
    }

    bool open(JsonValue::Kind kind)
    {
        m_open.emplace_back();
        m_open.back().kind = kind;
        return true;
    }

    bool close()
    {
        // Taken off the stack before put runs, since put looks at the top and must find the parent
        // there, or an empty stack for the root.
        JsonValue done = std::move(m_open.back());
        m_open.pop_back();
        return put(std::move(done));
    }

    // Into the innermost open container, or as the root; false for a member
    // named twice.
    bool put(JsonValue value)
    {
        if (m_open.empty()) {
            root = std::move(value);
            return true;
        }
        JsonValue& into = m_open.back();
        if (into.kind == JsonValue::Kind::Array) {
            into.items.push_back(std::move(value));
            return true;
        }
        // The last key is the innermost one still waiting: in {"a":{"b":1}} the 1 takes "b", and
        // the closed inner object then takes "a". emplace keeps the first of two equal names and
        // reports false, which ends the parse.
        const bool added = into.members.emplace(std::move(m_keys.back()), std::move(value)).second;
        m_keys.pop_back();
        return added;
    }

    std::vector<JsonValue> m_open;
    std::vector<std::string> m_keys;
};

} // namespace

const JsonValue& JsonValue::operator[](const std::string& name) const
{
    // Static, so that the reference outlives the call and a lookup chained through an absent
    // member still ends in Null.
    static const JsonValue none;
    const auto found = members.find(name);
    return found == members.end() ? none : found->second;
}

std::optional<JsonValue> ParseJson(const std::string& text)
{
    TreeBuilder builder;
    // The last argument is strict mode: text left over after the value fails the parse.
    if (!Json::sax_parse(text, &builder, Json::input_format_t::json, true))
        return std::nullopt;
    return std::move(builder.root);
}
