/*
 * Turns rows of letters into pixel bytes: each letter is looked up in one fixed table of colours,
 * and the constructor writes the result into a tightly packed buffer as blue, green, red and, if
 * wanted, alpha. The opacity check reads the same table, so a caller can learn whether a drawing
 * needs alpha before building it. A letter without a colour throws once it is reached.
 */
#include "GridPicture.h"

#include <array>
#include <map>
#include <stdexcept>

namespace {

// Red, green, blue, alpha.
const std::map<char, std::array<uint8_t, 4>>& palette()
{
    static const std::map<char, std::array<uint8_t, 4>> colours = {
        {'K', {0, 0, 0, 255}},       {'W', {255, 255, 255, 255}}, {'G', {128, 128, 128, 255}},
        {'g', {131, 129, 128, 255}}, {'L', {200, 200, 200, 255}}, {'D', {70, 70, 70, 255}},
        {'B', {40, 90, 200, 255}},   {'b', {44, 90, 204, 255}},   {'R', {220, 40, 40, 255}},
        {'Y', {250, 220, 30, 255}},  {'t', {0, 0, 0, 0}},         {'u', {255, 0, 0, 0}},
        {'h', {255, 255, 255, 128}}, {'k', {0, 0, 0, 128}},       {'s', {0, 0, 0, 1}},
    };
    return colours;
}

const std::array<uint8_t, 4>& colourOf(char letter)
{
    const auto found = palette().find(letter);
    if (found == palette().end())
        throw std::invalid_argument(std::string("no colour for the letter ") + letter);
    return found->second;
}

} // namespace

// Members are initialised in the order the header declares them, so the sizes are set before bytes
// is allocated from them. The first row fixes the width: a shorter row throws, and so does having
// no rows.
GridPicture::GridPicture(const std::vector<std::string>& rows, bool withAlpha)
    : width(static_cast<int32_t>(rows.at(0).size())), height(static_cast<int32_t>(rows.size())),
      bytesPerPixel(withAlpha ? 4 : 3), bytes(static_cast<std::size_t>(width) * height * bytesPerPixel)
{
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const auto& [r, g, b, a] = colourOf(rows[static_cast<std::size_t>(y)].at(static_cast<std::size_t>(x)));
            uint8_t* p = pixel(x, y);
            p[0] = b;
            p[1] = g;
            p[2] = r;
            if (withAlpha)
                p[3] = a;
        }
}

bool GridIsOpaque(const std::vector<std::string>& rows)
{
    for (const std::string& row : rows)
        for (char letter : row)
            if (colourOf(letter)[3] != 255)
                return false;
    return true;
}
