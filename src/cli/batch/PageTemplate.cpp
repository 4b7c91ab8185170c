/*
 * Copies a page from left to right into a new string, putting the given values in their places.
 */
#include "batch/PageTemplate.h"

std::string FillPage(std::string_view page, std::initializer_list<PageValue> values)
{
    std::string out;
    out.reserve(page.size());
    for (std::size_t at = 0; at < page.size();) {
        const std::size_t open = page.find("{{", at);
        // A missing opening carries npos into close, so the one test below covers both cases and
        // copies the rest unchanged.
        const std::size_t close = open == std::string_view::npos ? open : page.find("}}", open + 2);
        if (close == std::string_view::npos) {
            out.append(page.substr(at));
            break;
        }
        out.append(page.substr(at, open - at));
        // In "a{{x}}b" open is 1 and close is 4, so the name is the 1 character at 3 and the
        // search goes on at 6.
        const std::string_view name = page.substr(open + 2, close - open - 2);
        const PageValue* found = nullptr;
        // The search runs to the end, so the last of two values with the same name wins.
        for (const PageValue& value : values)
            if (value.name == name)
                found = &value;
        out.append(found != nullptr ? found->value : page.substr(open, close + 2 - open));
        at = close + 2;
    }
    return out;
}
