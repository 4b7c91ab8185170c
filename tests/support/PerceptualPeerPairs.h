#pragma once
// Small pairs of pictures drawn as letters (GridPicture.h) and the unmatched
// counts pixelmatch gave for them: 8.0.0 for the OKLab metric, 7.2.0 for
// YIQ, each with includeAA false and true, at thresholds 0, 0.01, 0.05, 0.1,
// 0.2, 0.5 and 1 (bench/compare_perceptual_peers.sh checks many more pairs
// the same way). The library's and the program's tests hold the perceptual
// method to them.

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// The thresholds of the counts, in thousandths.
inline constexpr std::array<int32_t, 7> kPeerSteps = {0, 10, 50, 100, 200, 500, 1000};
using PeerCounts = std::array<int64_t, kPeerSteps.size()>;

struct PeerPair {
    const char* name;
    std::vector<std::string> first;
    std::vector<std::string> second;
    PeerCounts oklab, oklabCountingAntialiased;
    PeerCounts yiq, yiqCountingAntialiased;
    friend void PrintTo(const PeerPair& pair, std::ostream* out) { *out << pair.name; }
};

// Every pair of the table.
const std::vector<PeerPair>& PeerPairs();
// The pair of that name; the program fails when there is none.
const PeerPair& PeerPairNamed(const std::string& name);
// The pair's name as a test's name: its letters and digits.
std::string PeerPairTestName(const PeerPair& pair);
