#pragma once
// Where and how much two pictures differ, from the same streamed pass that
// compares them: each pixel's difference (DifferenceRows.h) is worked out
// once per block on the worker that compared it, and counted into the
// tolerance curve there. The unmatched pixels that touch no other, inside
// the block, are regions of their own and are counted there too; the other
// regions and the first unmatched pixel are then found in row order.

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/DifferenceRows.h"
#include "analysis/RegionFinder.h"
#include "engine/CompareSettings.h"
#include "stream/ComparePass.h"

struct PassAnalysisResult {
    // Entry T: the pixels (not ignored) unmatched at luminance threshold T.
    ToleranceCurve curve{};
    // The matched pixels whose own place matched, without a neighbour; for
    // the neighbourhood method (for the others every match is at its place).
    int64_t matchedAtPlace = 0;
    int64_t regionCount = 0;
    std::vector<Region> largestRegions; // the largest first
    bool hasFirstUnmatched = false;
    int32_t firstUnmatchedX = 0;
    int32_t firstUnmatchedY = 0;
};

class PassAnalysis final : public PassObserver {
public:
    // `keepRegions`: how many of the largest regions to keep.
    PassAnalysis(const CompareSettings& settings, int keepRegions);
    ~PassAnalysis() override;

    void onStart(int32_t mapWidth, int32_t mapHeight, int workers) override;
    void onBlock(const RowBlock& block, int worker) override;
    bool inOrder() const override { return true; }
    bool takesEqualRuns() const override { return true; }
    void onBlockInOrder(const RowBlock& block, int worker) override;

    // Once the pass has run.
    PassAnalysisResult result();

private:
    struct Worker {
        explicit Worker(int keepRegions) : lone(keepRegions) {}
        DifferenceHistogram histogram;
        LargestRegions lone; // the lone pixels found inside blocks
        int64_t matchedAtPlace = 0;
        int64_t firstX = -1; // the last block's first unmatched pixel
        int64_t firstY = -1;
        std::vector<uint8_t> values;     // the differences of the row being worked
        std::vector<uint64_t> nonZero;   // and their bits
        std::vector<uint64_t> ignored;   // its ignored pixels as bits
        std::vector<uint64_t> unmatched; // the last block's unmatched pixels, row after row
    };

    void setAside(Worker& w, const RowBlock& block);

    int m_keepRegions;
    uint8_t m_threshold; // a difference above it is unmatched
    bool m_neighbourhood;
    bool m_window; // the neighbourhood's window reaches past the pixel's place
    bool m_started = false;
    int32_t m_width = 0;
    std::size_t m_words = 0; // of a row's bits
    int64_t m_rowsBeforeFinder = 0; // equal rows before the first compared
    LargestRegions m_largest;
    std::unique_ptr<RegionFinder> m_finder;
    int64_t m_firstX = -1;
    int64_t m_firstY = -1;
    std::vector<Worker> m_workers;
};
