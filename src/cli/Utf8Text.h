#pragma once
// File names are data: whatever bytes they hold, the JSON, XML and HTML that
// show them stay well formed and can never be made to carry markup or
// script. Bytes that are not UTF-8 show as U+FFFD.

#include <cstddef>
#include <string>

// The length of the valid UTF-8 sequence at `at`, or 0 when there is none
// (no overlong forms, no surrogates, nothing past U+10FFFF).
std::size_t Utf8SequenceLength(const std::string& text, std::size_t at);

// `text` for XML 1.0 and HTML, in text or in an attribute value in quotes of
// either kind: & < > " ' as character references, tab, line feed and
// carriage return as numeric references, every other control character
// (which XML 1.0 cannot carry) and every byte that is not UTF-8 as U+FFFD.
std::string MarkupText(const std::string& text);

// `text` as JSON shows it once read back: each byte that is not UTF-8 as
// U+FFFD, everything else as it is.
std::string ValidUtf8(const std::string& text);
