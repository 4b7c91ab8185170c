#pragma once
// The regions of unmatched pixels of one block of rows, found on the worker
// that compared the block, so that the blocks are labelled side by side: a
// region that reaches neither the block's first nor its last row is complete,
// and is kept here among the largest; the others are left open at the block's
// edges (BlockEdges), for RegionJoin to join across the blocks in row order.

#include <cstdint>
#include <vector>

#include "analysis/BlockEdges.h"
#include "analysis/RegionFinder.h"

class BlockRegions {
public:
    // Blocks of `width` pixels a row; `keep`: how many of the largest
    // complete regions to keep.
    BlockRegions(int32_t width, int keep);
    // The finder reports to the object that made it: it stays in place.
    BlockRegions(const BlockRegions&) = delete;
    BlockRegions& operator=(const BlockRegions&) = delete;

    // Rows [y0, y0 + count) of the map (count at least 1): `rows` holds
    // `count` rows of WordsForWidth(width) words, each unmatched pixel's bit
    // set. Its complete regions join complete(); edges() then tells what it
    // leaves open.
    void label(int64_t y0, int64_t count, const uint64_t* rows);
    const BlockEdges& edges() const { return m_edges; }

    // The complete regions of every block labelled so far.
    const LargestRegions& complete() const { return m_complete; }

private:
    uint64_t* row(int64_t i) { return m_rows.data() + static_cast<std::size_t>(i) * m_words; }
    void setSinglesApart(int64_t count);
    void setLonePixelsApart(int64_t y0, int64_t count);

    std::size_t m_words;
    std::vector<uint64_t> m_rows; // the block's rows, from which lone pixels are taken out
    std::vector<uint64_t> m_lone; // those of one row
    BlockEdges m_edges;
    LargestRegions m_complete;
    int64_t m_y0 = 0; // of the block being labelled, for the finder's regions
    RegionFinder m_finder;
};
