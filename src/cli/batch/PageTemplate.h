#pragma once
// A page with places for values, "{{name}}", filled in one pass: what goes
// in is never searched for places, so a file name that holds "{{rows}}"
// stays a file name. A place with no value given stays as it is.

#include <initializer_list>
#include <string>
#include <string_view>

struct PageValue {
    std::string_view name;
    std::string_view value;
};

std::string FillPage(std::string_view page, std::initializer_list<PageValue> values);
