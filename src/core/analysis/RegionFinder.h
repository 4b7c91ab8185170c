#pragma once
// Regions of unmatched pixels in a comparison map: sets of unmatched pixels
// connected through their eight neighbours (touching corners join).
//
// RegionFinder labels a map streamed one row at a time from the top. It keeps
// only the runs of unmatched pixels of the previous and the current row and
// the regions those runs belong to, so its memory is bounded by the map's
// width whatever its height, and it reports each region once, soon after its
// last row: a single pixel while the row below it is added, a larger region
// while the second row below it is added (or at the end).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/ImageDesc.h"

// A region's bounding box (x, y its top-left pixel, y = 0 the top row) and
// its number of pixels.
struct Region {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int64_t pixels = 0;
    bool operator==(const Region&) const = default;
};

class RegionFinder {
public:
    // Called once per region, when it is complete.
    using Sink = std::function<void(const Region&)>;

    // Rows of `width` pixels of `bytesPerPixel` bytes each, as the engine
    // writes the map: a pixel is matched when every one of its bytes is 1.
    RegionFinder(int32_t width, int32_t bytesPerPixel, Sink sink);

    // The next row, below the previous one. `ignored`, when given, holds one
    // byte per pixel: a pixel whose byte is not 0 is left out of every region,
    // as if it had matched.
    void addRow(const uint8_t* mapRow, const uint8_t* ignored = nullptr);

    // The next row given as a bit per pixel, set where it is unmatched and not
    // ignored: bit x % 64 of bits[x / 64], the bits past the width clear.
    void addUnmatchedBits(const uint64_t* bits);

    // The next `count` rows, below the previous one, without an unmatched
    // pixel: as many empty rows, at once.
    void addEmptyRows(int64_t count);

    // Reports the regions still open; the next addRow starts a new map at row 0.
    void finish();

    // The number of regions reported so far.
    int64_t regionCount() const { return m_reported; }

    // The first unmatched pixel (not ignored) in reading order, once a row
    // has held one, until the next map starts: its column and its row.
    bool hasFirstUnmatched() const { return m_firstY >= 0; }
    int32_t firstUnmatchedX() const { return m_firstX; }
    int32_t firstUnmatchedY() const { return m_firstY; }

    // How many region labels the finder holds, in use or free for reuse:
    // never more than one per pixel of a row and one.
    std::size_t labelCapacity() const { return m_labels.size(); }

private:
    // The runs of unmatched pixels [begin, end) of one row, left to right,
    // and their region labels. Room grows with the most a row has held, up
    // to one run in every two pixels: a map that differs in a few places
    // costs little memory however wide.
    struct Runs {
        std::vector<int32_t> begin;
        std::vector<int32_t> end;
        std::vector<int32_t> label;
        std::size_t count = 0;
        void push(int32_t b, int32_t e)
        {
            if (count == begin.size()) {
                const std::size_t capacity = std::max<std::size_t>(64, 2 * count);
                begin.resize(capacity);
                end.resize(capacity);
                label.resize(capacity);
            }
            begin[count] = b;
            end[count] = e;
            ++count;
        }
    };

    // One node of the union-find forest. A root carries its region's box and
    // pixel count; a node merged into another keeps only its parent.
    struct Label {
        int32_t parent;
        int32_t left;
        int32_t right;
        int32_t top;
        int32_t bottom;
        int64_t pixels;
    };

    void labelPending(const uint64_t* below);
    void labelUnderOneRegion();
    void spreadAbove();
    bool extendOneRegion();
    void materialisePrevious();
    int32_t oneRootOf(const Runs& runs) const;
    static bool anyBit(const uint64_t* bits, int64_t begin, int64_t end);
    void reportSinglePixels(const uint64_t* below);
    // Runs of one region met one after another, added up.
    struct Extent {
        int32_t root = -1;
        int32_t left = INT32_MAX;
        int32_t right = -1;
        int64_t pixels = 0;
        void add(int32_t to, int32_t begin, int32_t end)
        {
            root = to;
            left = begin < left ? begin : left;
            right = end - 1 > right ? end - 1 : right;
            pixels += end - begin;
        }
    };

    void findRuns(const uint64_t* bits);
    void labelRuns();
    void closeFinishedRegions();
    void closeUntouched();
    int32_t newLabel();
    void extend(int32_t root, int32_t begin, int32_t end, int64_t pixels);
    void flush(Extent& pending);
    int32_t find(int32_t label);
    int32_t unite(int32_t a, int32_t b);
    void release(int32_t label);
    void report(const Label& root);

    int32_t m_width;
    int32_t m_bytesPerPixel;
    Sink m_sink;
    int32_t m_rowsIn = 0; // rows added
    int32_t m_row = 0;    // rows labelled: one fewer, the last waits for the row below
    int64_t m_reported = 0;
    int32_t m_firstX = -1;
    int32_t m_firstY = -1;
    std::vector<uint64_t> m_bits;    // the row's unmatched pixels, 64 a word
    std::vector<uint64_t> m_ignored; // its ignored pixels, the same way
    std::vector<uint64_t> m_above;   // the last row labelled
    std::vector<uint64_t> m_pending; // the row waiting for the one below
    std::vector<uint64_t> m_spread;  // the last row labelled, spread by a pixel either way
    std::vector<uint64_t> m_single;  // the pending row's pixels that touch no other
    int32_t m_oneRoot = -1;          // the one region every run of the last row labelled holds, if so
    bool m_previousUnlisted = false; // m_previous not listed: the runs of m_above, all of m_oneRoot
    Runs m_previous;
    Runs m_current;
    // Of the row being labelled: whether two regions merged, and which runs
    // above no run of it touched.
    bool m_merged = false;
    std::vector<int32_t> m_untouched;
    std::vector<Label> m_labels;
    std::vector<int32_t> m_freeLabels;
};

// The `keep` largest of the regions added: the most pixels first, ties by the
// top of the box, then its left. Counts every region it is given.
class LargestRegions {
public:
    explicit LargestRegions(int keep);
    void add(const Region& region);
    // Every region the other was given, as if this one had been given them.
    void add(const LargestRegions& other);
    // Counts regions that cannot be among the largest kept.
    void countOnly(int64_t regions) { m_count += regions; }
    int keep() const { return static_cast<int>(m_keep); }
    int64_t count() const { return m_count; }
    // The regions kept, the largest first.
    std::vector<Region> largest() const;

private:
    void keep(const Region& region);

    std::size_t m_keep;
    int64_t m_count = 0;
    std::vector<Region> m_heap; // the smallest kept on top
};

// Every region of a whole map, in reading order of their top-left corners
// (by y, then x). A map without a buffer or with a size that is not positive
// has none.
std::vector<Region> FindRegions(const ImageDesc& map);
