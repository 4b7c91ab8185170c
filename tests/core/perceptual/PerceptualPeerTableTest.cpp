// The perceptual method against the counts its peers gave for the same small
// pairs (PerceptualPeerPairs.h). Each count is checked twice: from a run at
// that threshold, and from the counts every run keeps for all thresholds (the
// threshold curve's source).

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "GridPicture.h"
#include "PerceptualPeerPairs.h"
#include "perceptual/ComparePerceptual.h"

namespace {

class PerceptualPeerTable : public testing::TestWithParam<PeerPair> {};

void expectPeerCounts(const PeerPair& peer, bool withAlpha, perceptual::Metric metric, bool countAntialiased,
                      const PeerCounts& expected)
{
    GridPicture first(peer.first, withAlpha);
    GridPicture second(peer.second, withAlpha);
    for (std::size_t i = 0; i < kPeerSteps.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "threshold " << kPeerSteps[i] / 1000.0);
        const perceptual::Settings settings{metric, kPeerSteps[i], countAntialiased};
        const perceptual::Counts counts = perceptual::ComparePictures(first.desc(), second.desc(), settings);
        EXPECT_EQ(counts.unmatched, expected[i]);
        EXPECT_EQ(counts.unmatchedAt(kPeerSteps[i]), expected[i]);
    }
}

TEST_P(PerceptualPeerTable, CountsAsThePeersCount)
{
    const PeerPair& peer = GetParam();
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

INSTANTIATE_TEST_SUITE_P(SmallPairs, PerceptualPeerTable, testing::ValuesIn(PeerPairs()),
                         [](const testing::TestParamInfo<PeerPair>& info) { return PeerPairTestName(info.param); });

} // namespace
