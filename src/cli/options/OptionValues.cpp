/*
 * Turns the text of an option's value into the variant alternative its row's store function reads,
 * or into a one-line reason for refusing it. The row's kind picks the parser, and the row's limits
 * and choices go into both the check and the message. The parsers report failure as an empty
 * optional and know nothing of options; only ParseOptionValue words the refusal.
 */
#include "options/OptionValues.h"

#include <charconv>
#include <cstdint>

namespace {

// A whole decimal integer within [low, high], or nothing.
template <class Integer>
std::optional<Integer> parseInteger(const std::string& text, Integer low, Integer high)
{
    Integer value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars skips no blanks and stops at the first character it cannot use, so "12x" leaves
    // `stop` short of the end. A number too large for the type comes back as an error, not
    // wrapped.
    if (text.empty() || error != std::errc() || stop != end || value < low || value > high)
        return std::nullopt;
    return value;
}

// A number from 0 to `most` with at most `decimals` decimals ("99", "99.5",
// "99.95" for two), in units of its last decimal, or nothing.
std::optional<int64_t> parseDecimal(const std::string& text, int64_t most, int decimals)
{
    // Without a point, npos makes the whole text the whole part.
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    const auto maxFraction = static_cast<std::size_t>(decimals);
    // Refuses ".5", "99." and too many decimals. `fraction` is empty for both "99" and "99.", so
    // the point itself has to be tested.
    if (whole.empty() || whole.size() > std::to_string(most).size() ||
        (point != std::string::npos && (fraction.empty() || fraction.size() > maxFraction)))
        return std::nullopt;
    int64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const auto wholeValue = parseInteger<int64_t>(whole, 0, most);
    auto fractionValue = fraction.empty() ? std::optional<int64_t>(0) : parseInteger<int64_t>(fraction, 0, scale - 1);
    if (!wholeValue || !fractionValue)
        return std::nullopt;
    // Scales a short fraction up to the last decimal: with two decimals "99.5" has 5 become 50,
    // and the result is 99 * 100 + 50 = 9950.
    for (std::size_t digits = fraction.size(); digits < maxFraction; ++digits)
        *fractionValue *= 10;
    const int64_t units = *wholeValue * scale + *fractionValue;
    // Each part can be within its range while the sum is not: "100.01" gives 10001, above 10000.
    if (units > most * scale)
        return std::nullopt;
    return units;
}

// K/N with 1 <= K <= N <= most.
std::optional<Shard> parseShare(const std::string& text, int most)
{
    // Splits at the first slash; in "1/2/3" the count would be "2/3", which parseInteger refuses.
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos)
        return std::nullopt;
    const auto index = parseInteger<int>(text.substr(0, slash), 1, most);
    const auto count = parseInteger<int>(text.substr(slash + 1), 1, most);
    if (!index || !count || *index > *count)
        return std::nullopt;
    return Shard{*index, *count, true};
}

// X,Y,W,H: a rectangle from (X, Y), W x H pixels, none of them empty.
std::optional<IgnoreRegion> parseRectangle(const std::string& text)
{
    int32_t values[4] = {};
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        // The fourth number runs to the end of the text, so a fifth one ("1,2,3,4,5") leaves "4,5"
        // and is refused.
        const std::size_t comma = i < 3 ? text.find(',', start) : text.size();
        if (comma == std::string::npos)
            return std::nullopt;
        // X and Y may be 0, W and H must be at least 1. Whether the rectangle fits the compared
        // area is not checked here.
        const auto value = parseInteger<int32_t>(text.substr(start, comma - start), i < 2 ? 0 : 1, INT32_MAX);
        if (!value)
            return std::nullopt;
        values[i] = *value;
        start = comma + 1;
    }
    return IgnoreRegion{values[0], values[1], values[2], values[3]};
}

// The name must match exactly, letter case included.
std::optional<int> choiceNamed(const OptionRow& row, const std::string& text)
{
    for (const Choice& choice : row.choices)
        if (text == choice.name)
            return choice.value;
    return std::nullopt;
}

// "exact, tolerant or neighbourhood"
std::string choiceList(const OptionRow& row)
{
    std::string list;
    for (std::size_t i = 0; i < row.choices.size(); ++i) {
        // Puts " or " before the last name and commas before the others; two names give "oklab or
        // yiq".
        if (i != 0)
            list += i + 1 == row.choices.size() ? " or " : ", ";
        list += row.choices[i].name;
    }
    return list;
}

// What a refused value of `row` should have been, after "option NAME needs ".
std::string wanted(const OptionRow& row)
{
    switch (row.kind) {
    case ValueKind::Integer:
        return "a whole number from " + std::to_string(row.low) + " to " + std::to_string(row.high);
    case ValueKind::PixelCount: return "a whole number of pixels, 0 or more";
    case ValueKind::Percentage: return "a percentage from 0 to 100 with at most two decimals";
    case ValueKind::Threshold: return "a number from 0 to 1 with at most three decimals";
    case ValueKind::Share: return "K/N, this machine's share K of N, 1 <= K <= N";
    case ValueKind::FileName: return "a file name";
    case ValueKind::Pattern: return "a pattern";
    case ValueKind::Rectangle:
        return "X,Y,W,H: a rectangle's left and top (0 or more), width and height (1 or more) in pixels";
    // A flag is never refused, and a Choice gets a message of its own that lists the names.
    case ValueKind::None:
    case ValueKind::Choice: break;
    }
    return {};
}

// A row's limits matter here: an Integer or Share row that leaves `high` at 0 accepts at most 0,
// or no share at all.
std::optional<OptionValue> parse(const OptionRow& row, const std::string& text)
{
    switch (row.kind) {
    case ValueKind::None: return OptionValue{};
    case ValueKind::Integer:
        if (const auto value = parseInteger<int>(text, row.low, row.high))
            return OptionValue{*value};
        break;
    case ValueKind::Choice:
        if (const auto value = choiceNamed(row, text))
            return OptionValue{*value};
        break;
    case ValueKind::PixelCount:
        if (const auto value = parseInteger<int64_t>(text, 0, INT64_MAX))
            return OptionValue{*value};
        break;
    case ValueKind::Percentage:
        if (const auto value = parseDecimal(text, 100, 2))
            return OptionValue{*value};
        break;
    // At most 1000 thousandths, so the cast to int loses nothing; the store function expects an
    // int.
    case ValueKind::Threshold:
        if (const auto value = parseDecimal(text, 1, 3))
            return OptionValue{static_cast<int>(*value)};
        break;
    case ValueKind::Share:
        if (const auto value = parseShare(text, row.high))
            return OptionValue{*value};
        break;
    case ValueKind::FileName:
    case ValueKind::Pattern:
        if (!text.empty())
            return OptionValue{text};
        break;
    case ValueKind::Rectangle:
        if (const auto value = parseRectangle(text))
            return OptionValue{*value};
        break;
    }
    return std::nullopt;
}

} // namespace

// `refusal` is written only when the value is refused and otherwise keeps what it held.
std::optional<OptionValue> ParseOptionValue(const OptionRow& row, const std::string& text, std::string& refusal)
{
    std::optional<OptionValue> value = parse(row, text);
    if (value)
        return value;
    // A Choice row must have a choiceNoun, which is used here without a null test. File names and
    // patterns fail only when empty, so their message quotes no value.
    if (row.kind == ValueKind::Choice)
        refusal = std::string("unknown ") + row.choiceNoun + " '" + text + "' (" + choiceList(row) + ")";
    else if (row.kind == ValueKind::FileName || row.kind == ValueKind::Pattern)
        refusal = std::string("option ") + row.spokenName() + " needs " + wanted(row);
    else
        refusal = std::string("option ") + row.spokenName() + " needs " + wanted(row) + ", not '" + text + "'";
    return std::nullopt;
}
