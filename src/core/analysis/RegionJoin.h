#pragma once
// The regions that blocks of rows, labelled on their own (BlockRegions), leave
// open at their edges, joined block after block in row order: a run of a
// block's last row and a run of the next block's first row that touch (at a
// side or a corner) put their regions together. A region is complete once a
// block below it no longer reaches it; only what the last block left open is
// kept from one block to the next, so the memory stays bounded by the width.

#include <cstdint>
#include <vector>

#include "analysis/BlockEdges.h"
#include "analysis/RegionFinder.h"

class RegionJoin {
public:
    // Rows of `width` pixels; `keep`: how many of the largest regions to keep.
    RegionJoin(int32_t width, int keep);

    // The next block, right below the last one added (the first at row 0).
    void add(const BlockEdges& block);
    // `count` rows without an unmatched pixel, below the last.
    void addEmptyRows(int64_t count);
    // After the last block: completes whatever is still open.
    void finish();

    // The regions completed here: counted, the largest kept.
    const LargestRegions& regions() const { return m_regions; }

private:
    // A region of the last block or of the block being joined.
    struct Node {
        int32_t parent;
        bool open; // reaches the last row joined
        OpenRegion box;
    };

    void addSingles(const uint64_t* bits, int32_t y);
    void promote(const uint64_t* singles, int32_t y, std::vector<EdgeRun>& runs);
    void joinRuns(const std::vector<EdgeRun>& above, const std::vector<EdgeRun>& below);
    int32_t find(int32_t node);
    void unite(int32_t a, int32_t b);
    void carryOpen(const std::vector<EdgeRun>& lastRow);
    static void spread(const std::vector<uint64_t>& bits, std::vector<uint64_t>& out);
    static void mergeRuns(std::vector<EdgeRun>& runs, std::size_t sortedUpTo);

    std::size_t m_words;
    LargestRegions m_regions;
    int64_t m_singlesOffered = 0;
    // What the last block left open: its regions that reach its last row,
    // that row's runs of them, every unmatched pixel of that row, and its
    // singles not yet joined to anything.
    std::vector<OpenRegion> m_open;
    std::vector<EdgeRun> m_bottom;
    std::vector<uint64_t> m_bottomBits;
    std::vector<uint64_t> m_singles;
    int64_t m_lastRow = -1;
    // Scratch for one join.
    std::vector<Node> m_nodes;
    std::vector<EdgeRun> m_above;
    std::vector<EdgeRun> m_below;
    std::vector<uint64_t> m_spreadAbove;  // the pixels touching the last block's last row
    std::vector<uint64_t> m_spreadBelow;  // and this block's first row
    std::vector<uint64_t> m_joiningAbove; // the singles of the one that touch the other
    std::vector<uint64_t> m_joiningBelow;
    std::vector<uint64_t> m_lone;
    std::vector<int32_t> m_index;
};
