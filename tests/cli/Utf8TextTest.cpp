// File names are data: markup and JSON escape whatever bytes they hold, and
// bytes that are not UTF-8 show as U+FFFD, one for each.

#include <gtest/gtest.h>

#include "JsonReport.h"
#include "Utf8Text.h"

namespace {

constexpr char kBad[] = "\xEF\xBF\xBD"; // U+FFFD

struct EscapeCase {
    std::string text;
    std::string markup;
    std::string json; // without its quotes
};

TEST(Utf8TextTest, MarkupAndJsonEscapeEveryByte)
{
    const std::string b = kBad;
    const EscapeCase cases[] = {
        {"plain/name.png", "plain/name.png", "plain/name.png"},
        {"<a href=\"x\">&'</a>", "&lt;a href=&quot;x&quot;&gt;&amp;&#39;&lt;/a&gt;", "<a href=\\\"x\\\">&'</a>"},
        {"tab\tline\nret\r", "tab&#9;line&#10;ret&#13;", "tab\\u0009line\\u000aret\\u000d"},
        {std::string("nul\0bell\x07" "del\x7f", 13), "nul" + b + "bell" + b + "del" + b,
         "nul\\u0000bell\\u0007del\x7f"},
        {"back\\slash", "back\\slash", "back\\\\slash"},
        {"日本語 é 🙂", "日本語 é 🙂", "日本語 é 🙂"},
        // A lone continuation byte, an overlong '/', a surrogate, beyond
        // U+10FFFF, a sequence cut short, a lead byte that never starts one.
        {"a\x80z", "a" + b + "z", "a" + b + "z"},
        {"\xC0\xAF", b + b, b + b},
        {"\xED\xA0\x80", b + b + b, b + b + b},
        {"\xF4\x90\x80\x80", b + b + b + b, b + b + b + b},
        {"\xE2\x82", b + b, b + b},
        {"\xFF.png", b + ".png", b + ".png"},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.markup);
        EXPECT_EQ(MarkupText(c.text), c.markup);
        EXPECT_EQ(JsonString(c.text), "\"" + c.json + "\"");
    }
}

TEST(Utf8TextTest, SequenceLengths)
{
    const struct {
        std::string text;
        std::size_t length;
    } cases[] = {{"a", 1},          {"\xC2\xA0", 2},         {"\xE0\xA0\x80", 3}, {"\xF0\x90\x80\x80", 4},
                 {"\xF4\x8F\xBF\xBF", 4}, {"\xE0\x80\x80", 0}, {"\xC1\xBF", 0},    {"\xF5\x80\x80\x80", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Utf8SequenceLength(c.text, 0), c.length) << c.text.size();
}

} // namespace
