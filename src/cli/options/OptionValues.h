#pragma once
// The values of the options, read from their text by the kind of value the
// option table gives them; a refusal says what was wanted, in one line.

#include <optional>
#include <string>

#include "options/OptionTable.h"

// `text` as a value of `row`, or nothing; `refusal` then says why.
std::optional<OptionValue> ParseOptionValue(const OptionRow& row, const std::string& text, std::string& refusal);
