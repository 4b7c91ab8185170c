// The perceptual method against the counts its peers gave for the same small
// pairs: pixelmatch 8.0.0 for the OKLab metric, 7.2.0 for YIQ, each with
// includeAA false and true, at thresholds 0, 0.01, 0.05, 0.1, 0.2, 0.5 and 1
// (bench/compare_perceptual_peers.sh checks many more pairs the same way).
// Each count is checked twice: from a run at that threshold, and from the
// counts every run keeps for all thresholds (the threshold curve's source).

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <cctype>
#include <string>
#include <vector>

#include "GridPicture.h"
#include "perceptual/ComparePerceptual.h"

namespace {

constexpr std::array<int32_t, 7> kSteps = {0, 10, 50, 100, 200, 500, 1000};
using PeerCounts = std::array<int64_t, kSteps.size()>;

struct PeerCase {
    const char* name;
    std::vector<std::string> first;
    std::vector<std::string> second;
    PeerCounts oklab, oklabCountingAntialiased;
    PeerCounts yiq, yiqCountingAntialiased;
};

// K black, W white, G grey and g a grey a little off it, L light and D dark
// grey (edge shading), B blue and b a blue a little off, R red, Y yellow;
// t transparent black, u transparent red, h half transparent white, k half
// transparent black, s black of alpha 1.
const PeerCase kCases[] = {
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

void PrintTo(const PeerCase& peer, std::ostream* out) { *out << peer.name; }

class PerceptualPeerTable : public testing::TestWithParam<PeerCase> {};

void expectPeerCounts(const PeerCase& peer, bool withAlpha, perceptual::Metric metric, bool countAntialiased,
                      const PeerCounts& expected)
{
    GridPicture first(peer.first, withAlpha);
    GridPicture second(peer.second, withAlpha);
    for (std::size_t i = 0; i < kSteps.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "threshold " << kSteps[i] / 1000.0);
        const perceptual::Settings settings{metric, kSteps[i], countAntialiased};
        const perceptual::Counts counts = perceptual::ComparePictures(first.desc(), second.desc(), settings);
        EXPECT_EQ(counts.unmatched, expected[i]);
        EXPECT_EQ(counts.unmatchedAt(kSteps[i]), expected[i]);
    }
}

TEST_P(PerceptualPeerTable, CountsAsThePeersCount)
{
    const PeerCase& peer = GetParam();
    // Opaque pairs are compared as 3-byte pictures too, as BMP and RGB files arrive.
    std::vector<bool> layouts = {true};
    if (GridIsOpaque(peer.first) && GridIsOpaque(peer.second))
        layouts.push_back(false);
    for (const bool withAlpha : layouts) {
        SCOPED_TRACE(withAlpha ? "4-byte pixels" : "3-byte pixels");
        {
            SCOPED_TRACE("oklab");
            expectPeerCounts(peer, withAlpha, perceptual::Metric::Oklab, false, peer.oklab);
            expectPeerCounts(peer, withAlpha, perceptual::Metric::Oklab, true, peer.oklabCountingAntialiased);
        }
        {
            SCOPED_TRACE("yiq");
            expectPeerCounts(peer, withAlpha, perceptual::Metric::Yiq, false, peer.yiq);
            expectPeerCounts(peer, withAlpha, perceptual::Metric::Yiq, true, peer.yiqCountingAntialiased);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SmallPairs, PerceptualPeerTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PeerCase>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(c)))
                                     name += c;
                             return name;
                         });

} // namespace
