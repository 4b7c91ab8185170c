/*
 * Parses JSON by recursive descent over a single position in the text. ParseJson hands the text to
 * a Reader, whose document() reads one value and then insists that only white space is left.
 * value() picks the kind from the first character and calls object() or array(), which call
 * value() again for what they hold. A failure at any level comes back as an empty optional and
 * ends the whole parse, so no partial result reaches the caller.
 */
#include "JsonValue.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Holds the text by reference, so the string must outlive the Reader. One Reader parses one
// document, since the position is not reset.
class Reader {
public:
    explicit Reader(const std::string& text) : m_text(text) {}

    std::optional<JsonValue> document()
    {
        std::optional<JsonValue> value = this->value();
        skipSpace();
        // The end check also catches what the inner readers leave behind: "nullx" reads as null
        // and "01" as 0, and both fail here on the remaining character.
        if (!value || m_at != m_text.size())
            return std::nullopt;
        return value;
    }

private:
    void skipSpace()
    {
        // strchr also finds the terminating null of its set, so a zero byte in the text has to be
        // excluded separately or it would pass as white space.
        while (m_at < m_text.size() && std::strchr(" \t\r\n", m_text[m_at]) != nullptr && m_text[m_at] != '\0')
            ++m_at;
    }

    // Skips white space before looking, and consumes the character only when it matches, so a
    // failed take can be followed by a try for another one.
    bool take(char c)
    {
        skipSpace();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    bool takeWord(const char* word)
    {
        const std::string w(word);
        if (m_text.compare(m_at, w.size(), w) != 0)
            return false;
        m_at += w.size();
        return true;
    }

    std::optional<JsonValue> value()
    {
        skipSpace();
        if (m_at >= m_text.size())
            return std::nullopt;
        JsonValue v;
        const char c = m_text[m_at];
        if (c == '{' || c == '[') {
            // Bounds the recursion and so the use of the stack: 64 nested containers parse, the
            // 65th fails. The depth falls again after each container, so siblings do not add up.
            if (m_depth == kMostJsonDepth)
                return std::nullopt;
            ++m_depth;
            std::optional<JsonValue> nested = c == '{' ? object() : array();
            --m_depth;
            return nested;
        }
        if (c == '"') {
            v.kind = JsonValue::Kind::String;
            if (!string(v.text))
                return std::nullopt;
            return v;
        }
        // The default JsonValue is already Null, so nothing has to be set.
        if (takeWord("null"))
            return v;
        if (takeWord("true") || takeWord("false")) {
            v.kind = JsonValue::Kind::Bool;
            // Both words end in "e", so the last four characters consumed decide: "true" against
            // the "alse" of "false".
            v.boolean = m_text[m_at - 1] == 'e' && m_text.compare(m_at - 4, 4, "true") == 0;
            return v;
        }
        return number();
    }

    // Follows the JSON grammar by hand because strtod alone would accept more, such as "+1", ".5"
    // or hexadecimal. It is also the fallback of value(), so any unexpected character ends up
    // failing here.
    std::optional<JsonValue> number()
    {
        const std::size_t start = m_at;
        auto digits = [&] {
            const std::size_t from = m_at;
            while (m_at < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_at])))
                ++m_at;
            return m_at > from;
        };
        if (m_at < m_text.size() && m_text[m_at] == '-')
            ++m_at;
        // A leading zero stands alone: any digit after it is left unread and makes the caller
        // fail.
        if (m_at < m_text.size() && m_text[m_at] == '0')
            ++m_at;
        else if (!digits())
            return std::nullopt;
        // The comma operator steps over the point first, so that digits() tests what follows it:
        // "1." fails and "1.5" goes on.
        if (m_at < m_text.size() && m_text[m_at] == '.' && (++m_at, !digits()))
            return std::nullopt;
        if (m_at < m_text.size() && (m_text[m_at] == 'e' || m_text[m_at] == 'E')) {
            ++m_at;
            if (m_at < m_text.size() && (m_text[m_at] == '+' || m_text[m_at] == '-'))
                ++m_at;
            if (!digits())
                return std::nullopt;
        }
        JsonValue v;
        v.kind = JsonValue::Kind::Number;
        // The text as written is kept beside the double, which cannot hold every large integer
        // exactly.
        v.text = m_text.substr(start, m_at - start);
        v.number = std::strtod(v.text.c_str(), nullptr);
        return v;
    }

    // Each range takes one more byte, with six bits in every byte after the first: U+20AC becomes
    // E2 82 AC.
    static void appendUtf8(std::string& out, unsigned code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Four hex digits after "\u".
    std::optional<unsigned> hex4()
    {
        if (m_at + 4 > m_text.size())
            return std::nullopt;
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = m_text[m_at++];
            const int digit = std::isdigit(static_cast<unsigned char>(h)) ? h - '0'
                              : h >= 'a' && h <= 'f'                    ? h - 'a' + 10
                              : h >= 'A' && h <= 'F'                    ? h - 'A' + 10
                                                                        : -1;
            if (digit < 0)
                return std::nullopt;
            code = code * 16 + static_cast<unsigned>(digit);
        }
        return code;
    }

    // The code point of "\uXXXX", joining a surrogate pair; a lone
    // surrogate becomes U+FFFD.
    std::optional<unsigned> escapedCodePoint()
    {
        const std::optional<unsigned> code = hex4();
        if (!code)
            return std::nullopt;
        if (*code < 0xD800 || *code > 0xDFFF)
            return code;
        // A high surrogate needs a low one right after it: D83D and DE00 give 0x10000 + 0xF400 +
        // 0x200 = 0x1F600.
        if (*code <= 0xDBFF && m_text.compare(m_at, 2, "\\u") == 0) {
            const std::size_t back = m_at;
            m_at += 2;
            const std::optional<unsigned> low = hex4();
            if (low && *low >= 0xDC00 && *low <= 0xDFFF)
                return 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
            // The second escape was no low surrogate, so step back and let string() read it again
            // as an escape of its own. If its digits are malformed, the parse fails there.
            m_at = back;
        }
        return 0xFFFD;
    }

    // Expects the position on the opening quote and leaves it just after the closing one. Text
    // without a closing quote fails.
    bool string(std::string& out)
    {
        ++m_at; // the opening quote
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '"')
                return true;
            // Control characters must be escaped in JSON, so a raw line break inside a string
            // fails.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_at >= m_text.size())
                return false;
            const char e = m_text[m_at++];
            const char* plain = std::strchr("\"\\/bfnrt", e);
            if (e == 'u') {
                const std::optional<unsigned> code = escapedCodePoint();
                if (!code)
                    return false;
                appendUtf8(out, *code);
            } else if (plain != nullptr && e != '\0') {
                // The two literals run in parallel: the place of the letter in the first is the
                // place of its character in the other, so "n" gives a line feed. They must be
                // changed together.
                out += "\"\\/\b\f\n\r\t"[plain - "\"\\/bfnrt"];
            } else {
                return false;
            }
        }
        return false;
    }

    std::optional<JsonValue> array()
    {
        ++m_at;
        JsonValue v;
        v.kind = JsonValue::Kind::Array;
        if (take(']'))
            return v;
        // A comma commits to another value, so "[1,]" fails: value() meets the bracket and finds
        // no number.
        do {
            std::optional<JsonValue> item = value();
            if (!item)
                return std::nullopt;
            v.items.push_back(std::move(*item));
        } while (take(','));
        return take(']') ? std::optional<JsonValue>(v) : std::nullopt;
    }

    std::optional<JsonValue> object()
    {
        ++m_at;
        JsonValue v;
        v.kind = JsonValue::Kind::Object;
        if (take('}'))
            return v;
        do {
            skipSpace();
            std::string name;
            if (m_at >= m_text.size() || m_text[m_at] != '"' || !string(name) || !take(':'))
                return std::nullopt;
            std::optional<JsonValue> member = value();
            // A repeated name fails the parse instead of letting one of the two values win.
            if (!member || v.members.count(name) != 0)
                return std::nullopt;
            v.members.emplace(std::move(name), std::move(*member));
        } while (take(','));
        return take('}') ? std::optional<JsonValue>(v) : std::nullopt;
    }

    const std::string& m_text;
    std::size_t m_at = 0;
    int m_depth = 0;
};

} // namespace

const JsonValue& JsonValue::operator[](const std::string& name) const
{
    // Static, so the returned reference stays valid and lookups can be chained through missing
    // members. An absent member and an explicit null look alike here; has() tells them apart.
    static const JsonValue none;
    const auto found = members.find(name);
    return found == members.end() ? none : found->second;
}

std::optional<JsonValue> ParseJson(const std::string& text)
{
    return Reader(text).document();
}
