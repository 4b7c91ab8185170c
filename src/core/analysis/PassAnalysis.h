#pragma once
// Where and how much two pictures differ, from the same streamed pass that
// compares them. The worker that compared a block works out each row's
// differences (DifferenceRows.h) and counts them into the tolerance curve;
// the same pass gives one packed copy of the row's unmatched pixels, a bit
// each, which the block's first unmatched pixel and its regions are found
// from (BlockRegions: the blocks are labelled side by side). In row order,
// the regions the blocks leave open at their edges are joined (RegionJoin),
// and the first unmatched pixel is the first block's that has one.

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/BlockRegions.h"
#include "analysis/DifferenceRows.h"
#include "analysis/RegionJoin.h"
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
    // What a worker works a row with, made at the first block it compares:
    // a pair whose rows are all equal (files that hold only their headers,
    // claiming millions of pixels a row) needs none of it.
    struct Rows {
        Rows(int32_t width, int keepRegions);
        BlockRegions regions;
        std::size_t words;
        std::vector<uint8_t> values;     // the differences of the row being worked
        std::vector<uint64_t> nonZero;   // and their bits
        std::vector<uint64_t> ignored;   // its ignored pixels as bits
        std::vector<uint64_t> atPlace;   // its pixels unmatched at their own place
        std::vector<uint64_t> unmatched; // the block's unmatched pixels, row after row
    };
    struct Worker {
        DifferenceHistogram histogram;
        int64_t matchedAtPlace = 0;
        int64_t firstX = -1; // the last block's first unmatched pixel
        int64_t firstY = -1;
        std::unique_ptr<Rows> rows;
    };

    void workRows(Worker& w, const RowBlock& block);
    static void exactRow(DifferenceHistogram& histogram, Rows& r, const RowBlock& block, int64_t i);
    void tolerantRow(Rows& r, const RowBlock& block, int64_t i, int64_t& unmatchedAtPlace);
    static void findFirst(Worker& w, const RowBlock& block);

    int m_keepRegions;
    uint8_t m_threshold; // a difference above it is unmatched
    bool m_neighbourhood;
    bool m_window; // the neighbourhood's window reaches past the pixel's place
    int32_t m_width = 0;
    std::vector<Worker> m_workers;
    // Made at the first block compared, in row order, after the equal rows
    // above it.
    std::unique_ptr<RegionJoin> m_join;
    int64_t m_rowsBeforeJoin = 0;
    int64_t m_firstX = -1;
    int64_t m_firstY = -1;
};
