/*
 * Reads a settings field's text as an integer, tests it against bounds and words the message for a
 * failed test. CheckIntegerField scans first and compares only when a number was read; its error
 * then goes to FieldErrorMessage, which needs the same bounds to name them. No state is kept
 * between calls.
 */
#include "dialogs/IntegerField.h"

#include <climits>
#include <cstdint>

#include "app/Strings.h"

namespace {

bool isScanSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string replaceAll(std::string text, std::string_view what, const std::string& with)
{
    // The search resumes behind the inserted text, so a replacement containing `what` is not
    // replaced again.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

} // namespace

std::optional<int> ScanFieldInteger(std::string_view text)
{
    text = text.substr(0, kFieldScanBytes);
    std::size_t at = 0;
    while (at < text.size() && isScanSpace(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    if (at >= text.size() || !isDigit(text[at]))
        return std::nullopt;

    // Accumulate in 64 bits and stop growing once past the int range: the
    // result saturates instead of overflowing.
    constexpr int64_t kLimit = int64_t{INT_MAX} + 1;
    int64_t magnitude = 0;
    for (; at < text.size() && isDigit(text[at]); ++at) {
        // Before this line magnitude is at most 2147483648, so the result is at most 21474836489,
        // well within 64 bits.
        magnitude = magnitude * 10 + (text[at] - '0');
        if (magnitude > kLimit)
            magnitude = kLimit;
    }
    // The limit is one above INT_MAX so that "-2147483648" comes out exactly; "-99999999999" stops
    // at the same value.
    if (negative)
        return static_cast<int>(-magnitude);
    return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

FieldCheck CheckIntegerField(std::string_view text, int minimum, int maximum)
{
    const std::optional<int> value = ScanFieldInteger(text);
    if (!value)
        return {FieldError::NotAnInteger, 0};
    if (*value < minimum || *value > maximum)
        return {FieldError::OutOfRange, *value};
    return {FieldError::None, *value};
}

std::string FieldErrorMessage(FieldError error, int minimum, int maximum)
{
    switch (error) {
    case FieldError::None:
        return {};
    case FieldError::NotAnInteger:
        return ui::kEnterInteger;
    case FieldError::OutOfRange:
        return replaceAll(replaceAll(ui::kEnterIntegerBetween, "%1", std::to_string(minimum)), "%2",
                          std::to_string(maximum));
    }
    return {};
}
