#pragma once
// The check of a settings field when the dialog is accepted: the text is
// scanned as one decimal integer the way scanf's "%d" reads it, then tested
// against the field's bounds. Plain C++, so that it is tested on its own.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Only this many bytes of a field's text are looked at.
inline constexpr std::size_t kFieldScanBytes = 63;

// The integer at the start of `text` (its first kFieldScanBytes bytes):
// leading white space skipped, an optional sign, then digits up to the first
// non-digit; whatever follows is ignored. Nothing when no digit can be read.
// A number beyond the range of int saturates to INT_MIN or INT_MAX, so that
// it fails any range check rather than wrapping into one.
std::optional<int> ScanFieldInteger(std::string_view text);

enum class FieldError { None, NotAnInteger, OutOfRange };

struct FieldCheck {
    FieldError error = FieldError::None;
    int value = 0; // meaningful when error is None
};

// Scans `text` and tests the value against [minimum, maximum].
FieldCheck CheckIntegerField(std::string_view text, int minimum, int maximum);

// The message for a failed check (UTF-8); empty for FieldError::None.
std::string FieldErrorMessage(FieldError error, int minimum, int maximum);
