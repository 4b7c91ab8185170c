#pragma once
// Where and how much two pictures differ, from the same streamed pass that
// compares them. The worker that compared a block works out each row's
// differences (DifferenceRows.h), counts them into the tolerance curve, and
// keeps one packed copy of the row's unmatched pixels, a bit each, which the
// first unmatched pixel and the regions are found from. The unmatched pixels
// that touch no other, inside the block, are regions of their own and are
// counted there too; the other regions and the first unmatched pixel are then
// found in row order: a worker leaves its block's bits to be taken in turn,
// by whichever worker has the next block in row order, and goes on to its
// next block rather than wait for the blocks before it, unless too many
// wait already.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "analysis/DifferenceRows.h"
#include "analysis/RegionFinder.h"
#include "perceptual/PerceptualCounts.h"
#include "engine/CompareSettings.h"
#include "stream/ComparePass.h"

struct PassAnalysisResult {
    // Entry T: the pixels (not ignored) unmatched at luminance threshold T;
    // not worked out for the perceptual method.
    ToleranceCurve curve{};
    // For the perceptual method, what its pixels (not ignored) came to: the
    // anti-aliased ones, and the counts its threshold curve and smallest
    // passing threshold follow from.
    perceptual::Counts perceptual;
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
    bool takesEqualRuns() const override { return true; }
    bool wantsUnmatchedBits() const override { return m_threshold == 0 && !m_neighbourhood && !m_perceptual; }
    void onStop() override;

    // Once the pass has run.
    PassAnalysisResult result();

private:
    // What a worker works a block's rows with, made at the first block it
    // compares: a pair whose rows are all equal (files that hold only their
    // headers, claiming millions of pixels a row) needs none of it.
    struct Rows {
        explicit Rows(int32_t width);
        std::size_t words;
        std::vector<uint8_t> values;     // the differences of the row being worked
        std::vector<uint64_t> nonZero;   // and their bits
        std::vector<uint64_t> ignored;   // its ignored pixels as bits
        std::vector<uint64_t> scratch;   // a row's bits, for a moment
        std::vector<uint64_t> unmatched; // the block's unmatched pixels, row after row
        uint64_t* unmatchedRow(int64_t i) { return unmatched.data() + static_cast<std::size_t>(i) * words; }
    };
    struct Worker {
        explicit Worker(int keepRegions) : lone(keepRegions) {}
        DifferenceHistogram histogram;
        perceptual::Counts perceptual;
        LargestRegions lone; // the lone pixels found inside blocks
        int64_t matchedAtPlace = 0;
        int64_t firstX = -1; // the last block's first unmatched pixel
        int64_t firstY = -1;
        std::unique_ptr<Rows> rows;
    };

    // A block done, waiting to be taken in row order: its rows' unmatched
    // pixels (none for equal rows) and its first.
    struct Done {
        int64_t y0 = 0;
        int64_t count = 0;
        int64_t firstX = -1;
        int64_t firstY = -1;
        std::vector<uint64_t> unmatched;
    };

    void exactRows(Worker& w, const RowBlock& block);
    static void perceptualRows(Worker& w, const RowBlock& block);
    void tolerantRows(Worker& w, const RowBlock& block);
    static void findFirst(Worker& w, const RowBlock& block);
    static void setAside(Worker& w, const RowBlock& block);
    void leave(Worker& w, const RowBlock& block);
    void takeInOrder(std::unique_lock<std::mutex>& lock);
    void take(const Done& done);

    int m_keepRegions;
    uint8_t m_threshold; // a difference above it is unmatched
    bool m_perceptual;
    bool m_neighbourhood;
    bool m_window; // the neighbourhood's window reaches past the pixel's place
    int32_t m_width = 0;
    std::vector<Worker> m_workers;
    // The blocks done and waiting (at most a few per worker), whether a
    // worker is taking them, the first row not taken yet, all under
    // m_turnMutex; room for the next blocks' bits.
    std::mutex m_turnMutex;
    std::condition_variable m_turnChanged;
    std::vector<Done> m_waiting;
    std::vector<std::vector<uint64_t>> m_spare;
    std::size_t m_mostWaiting = 0;
    bool m_taking = false;
    bool m_stopped = false;
    int64_t m_nextRow = 0;
    // In row order, by the worker taking the blocks: made at the first block
    // compared, after the equal rows above it.
    LargestRegions m_largest;
    std::unique_ptr<RegionFinder> m_finder;
    int64_t m_rowsBeforeFinder = 0;
    int64_t m_firstX = -1;
    int64_t m_firstY = -1;
};
