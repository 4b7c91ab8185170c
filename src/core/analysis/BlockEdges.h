#pragma once
// What a block of rows, labelled on its own, leaves open at its edges: the
// regions of unmatched pixels that reach its first or its last row, which the
// rows above or below the block may join to others, with their runs on those
// two rows. Every other region of the block is complete without them.

#include <cstdint>
#include <vector>

// A region that reaches the block's first or last row: its box so far (rows
// of the whole map) and its pixels.
struct OpenRegion {
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    int64_t pixels = 0;
};

// A run [begin, end) of unmatched pixels on the block's first or last row,
// and the open region (an index into BlockEdges::regions) it belongs to.
struct EdgeRun {
    int32_t begin = 0;
    int32_t end = 0;
    int32_t region = 0;
};

struct BlockEdges {
    int64_t y0 = 0;    // the block's rows of the map
    int64_t count = 0;
    std::vector<OpenRegion> regions;
    std::vector<EdgeRun> top;    // the runs of the first row, left to right
    std::vector<EdgeRun> bottom; // those of the last row (the same runs for a block of one row)
    // Bits of the first and last rows (bit x % 64 of word x / 64): every
    // unmatched pixel, and the singles, those with no unmatched neighbour in
    // the block, which are in no region and no run above. A single of a
    // block of one row is in both.
    std::vector<uint64_t> topBits;
    std::vector<uint64_t> bottomBits;
    std::vector<uint64_t> topSingles;
    std::vector<uint64_t> bottomSingles;
};
