/*
 * Holds a fixed table of picture pairs with their expected unmatched counts and hands it out
 * whole, by name, or with a name fit for a test. Each entry gives the first picture's rows, the
 * second's, and four count lists in the order of PeerPair's fields: OKLab, OKLab counting
 * antialiased pixels, then the same two for YIQ. Within a list the position matches kPeerSteps, so
 * the fourth count belongs to threshold 0.1. In "edge shading changed", for example, that count is
 * 0 in the first list and 5 in the second, because the five changed pixels are taken for
 * antialiasing unless asked for.
 */
#include "PerceptualPeerPairs.h"

#include <cctype>
#include <cstdlib>

namespace {

// K black, W white, G grey and g a grey a little off it, L light and D dark
// grey (edge shading), B blue and b a blue a little off, R red, Y yellow;
// t transparent black, u transparent red, h half transparent white, k half
// transparent black, s black of alpha 1.
const std::vector<PeerPair> kPairs = {
    {"identical",
     {"KWGB", "RYLD", "WWKK"},
     {"KWGB", "RYLD", "WWKK"},
     {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
    {"one grey a little off",
     {"GGG", "GGG", "GGG"},
     {"GGG", "GgG", "GGG"},
     {1, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0},
     {1, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0}},
    {"colour a little off",
     {"BBBB", "BBBB"},
     {"BBbB", "bBBB"},
     {2, 2, 0, 0, 0, 0, 0}, {2, 2, 0, 0, 0, 0, 0},
     {2, 0, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0, 0}},
    {"red against yellow",
     {"RRR"},
     {"RYR"},
     {1, 1, 1, 1, 1, 1, 0}, {1, 1, 1, 1, 1, 1, 0},
     {1, 1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 1, 0, 0}},
    {"one pixel, black against white",
     {"K"},
     {"W"},
     {1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1},
     {1, 1, 1, 1, 1, 1, 0}, {1, 1, 1, 1, 1, 1, 0}},
    {"edge shading changed",
     {"KKKLWW", "KKKLWW", "KKKLWW", "KKKLWW", "KKKLWW"},
     {"KKKDWW", "KKKDWW", "KKKDWW", "KKKDWW", "KKKDWW"},
     {0, 0, 0, 0, 0, 0, 0}, {5, 5, 5, 5, 5, 5, 0},
     {0, 0, 0, 0, 0, 0, 0}, {5, 5, 5, 5, 5, 0, 0}},
    {"edge shading changed at the picture's edge",
     {"KLW", "KLW"},
     {"KDW", "KDW"},
     {2, 2, 2, 2, 2, 2, 0}, {2, 2, 2, 2, 2, 2, 0},
     {2, 2, 2, 2, 2, 0, 0}, {2, 2, 2, 2, 2, 0, 0}},
    {"edge shading changed on a corner",
     {"LWWW", "WWWW", "WWWW"},
     {"DWWW", "WWWW", "WWWW"},
     {1, 1, 1, 1, 1, 1, 0}, {1, 1, 1, 1, 1, 1, 0},
     {1, 1, 1, 1, 1, 0, 0}, {1, 1, 1, 1, 1, 0, 0}},
    {"line moved by a pixel",
     {"WWKWW", "WWKWW", "WWKWW", "WWKWW", "WWKWW"},
     {"WWWKW", "WWWKW", "WWWKW", "WWWKW", "WWWKW"},
     {10, 10, 10, 10, 10, 10, 10}, {10, 10, 10, 10, 10, 10, 10},
     {10, 10, 10, 10, 10, 10, 0}, {10, 10, 10, 10, 10, 10, 0}},
    {"dot added on a flat area",
     {"WWWWW", "WWWWW", "WWWWW"},
     {"WWWWW", "WWKWW", "WWWWW"},
     {1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1},
     {1, 1, 1, 1, 1, 1, 0}, {1, 1, 1, 1, 1, 1, 0}},
    {"shaded dot beside an edge",
     {"KKLWWW", "KKLWWW", "KKLWGW", "KKLWWW"},
     {"KKDWWW", "KKLWWW", "KKLWWW", "KKDWWW"},
     {1, 1, 1, 1, 1, 0, 0}, {3, 3, 3, 3, 3, 2, 0},
     {1, 1, 1, 1, 1, 0, 0}, {3, 3, 3, 3, 3, 0, 0}},
    {"transparent pixels of other colours",
     {"tutu", "utut"},
     {"utut", "tutu"},
     {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
    {"transparent against black and white along the background",
     {"tttttttttttttttt", "tttttttttttttttt"},
     {"KKKKKKKKKKKKKKKK", "WWWWWWWWWWWWWWWW"},
     {32, 32, 32, 32, 29, 24, 0}, {32, 32, 32, 32, 29, 24, 0},
     {32, 32, 32, 32, 31, 16, 0}, {32, 32, 32, 32, 31, 16, 0}},
    {"half transparent against opaque",
     {"hhhhhhhh", "kkkkkkkk", "ssssssss"},
     {"LLLLLLLL", "DDDDDDDD", "tttttttt"},
     {24, 16, 16, 16, 3, 0, 0}, {24, 16, 16, 16, 3, 0, 0},
     {21, 13, 13, 13, 0, 0, 0}, {24, 16, 16, 16, 0, 0, 0}},
    {"half transparent edge moved",
     {"KKkhWW", "KKkhWW", "KKkhWW", "KKkhWW"},
     {"KKKkWW", "KKKkWW", "KKKkWW", "KKKkWW"},
     {0, 0, 0, 0, 0, 0, 0}, {8, 8, 8, 8, 8, 1, 0},
     {0, 0, 0, 0, 0, 0, 0}, {8, 8, 8, 8, 6, 0, 0}},
};


} // namespace

// The table is built during static initialisation, so it should not be asked for from another
// file's static initialiser, where it may still be empty. References into it then stay valid until
// the program ends.
const std::vector<PeerPair>& PeerPairs()
{
    return kPairs;
}

const PeerPair& PeerPairNamed(const std::string& name)
{
    // Compares text, not pointers, and needs an exact match including case and spaces.
    for (const PeerPair& pair : kPairs)
        if (name == pair.name)
            return pair;
    // There is no pair to refer to, and stopping here makes a mistyped name show at once.
    std::abort();
}

// Googletest wants parameter names without spaces or punctuation: "line moved by a pixel" becomes
// "linemovedbyapixel". Pairs whose names differ only in the dropped characters would get the same
// test name.
std::string PeerPairTestName(const PeerPair& pair)
{
    std::string name;
    for (const char c : std::string(pair.name))
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name;
}
