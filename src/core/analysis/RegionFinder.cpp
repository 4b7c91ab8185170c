// Run-based labelling. Each row is cut into runs of unmatched pixels; a run
// joins the regions of the runs above it that touch it (overlapping or
// meeting at a corner), through a union-find forest whose nodes are recycled.
// After each row every run holds the root of its region, so the only nodes
// alive are those of the last row's runs: a region whose root no run of the
// new row holds is complete and is reported.

#include "analysis/RegionFinder.h"

#include "engine/BitRows.h"
#include "base/CpuClones.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <tuple>
#include <utility>

namespace {

constexpr int32_t kFree = -1;
constexpr int64_t kWordPixels = kPixelsPerWord;

// Pixels [x, width) of a row, fewer than a word, any pixel size.
uint64_t unmatchedTail(const uint8_t* map, int64_t x, int64_t width, int64_t bpp)
{
    uint64_t bits = 0;
    for (int64_t i = 0; x + i < width; ++i) {
        const uint8_t* pixel = map + (x + i) * bpp;
        bool unmatched = false;
        for (int64_t k = 0; k < bpp; ++k)
            unmatched |= pixel[k] != 1;
        bits |= uint64_t{unmatched} << i;
    }
    return bits;
}

// One bit per pixel of a map row: set where some byte of the pixel is not 1.
// A word of pixels whose bytes are all 1, as most of a map is, is passed over
// by one vectorised test; the others are decided a byte at a time, in loops
// of contiguous loads the compiler vectorises.
ORTLAN_CPU_CLONES("avx2", "default")
void unmatchedBitsBgr(const uint8_t* map, int64_t width, uint64_t* bits)
{
    constexpr int64_t kBytes = 3 * kWordPixels;
    int64_t x = 0;
    for (; x + kWordPixels <= width; x += kWordPixels, ++bits) {
        const uint8_t* p = map + 3 * x;
        uint8_t differs = 0;
        for (int64_t i = 0; i < kBytes; ++i)
            differs |= static_cast<uint8_t>(p[i] ^ 1);
        if (differs == 0) {
            *bits = 0;
            continue;
        }
        alignas(8) uint8_t flags[kWordPixels];
        for (int64_t i = 0; i < kWordPixels; ++i)
            flags[i] = ((p[3 * i] ^ 1) | (p[3 * i + 1] ^ 1) | (p[3 * i + 2] ^ 1)) != 0;
        *bits = PackFlags(flags, kWordPixels);
    }
    if (x < width)
        *bits = unmatchedTail(map, x, width, 3);
}

void unmatchedBitsAny(const uint8_t* map, int64_t width, int64_t bpp, uint64_t* bits)
{
    for (int64_t x = 0; x < width; x += kWordPixels)
        *bits++ = unmatchedTail(map, x, std::min(width, x + kWordPixels), bpp);
}

} // namespace

RegionFinder::RegionFinder(int32_t width, int32_t bytesPerPixel, Sink sink)
    : m_width(std::max<int32_t>(width, 0)), m_bytesPerPixel(std::max<int32_t>(bytesPerPixel, 1)),
      m_sink(std::move(sink)), m_bits(WordsForWidth(m_width)), m_ignored(m_bits.size()), m_above(m_bits.size()),
      m_pending(m_bits.size()), m_spread(m_bits.size()), m_single(m_bits.size())
{
}

void RegionFinder::addRow(const uint8_t* mapRow, const uint8_t* ignored)
{
    if (m_bytesPerPixel == 3)
        unmatchedBitsBgr(mapRow, m_width, m_bits.data());
    else
        unmatchedBitsAny(mapRow, m_width, m_bytesPerPixel, m_bits.data());
    if (ignored != nullptr) {
        NonZeroBits(ignored, m_width, m_ignored.data());
        for (std::size_t w = 0; w < m_bits.size(); ++w)
            m_bits[w] &= ~m_ignored[w];
    }
    addUnmatchedBits(m_bits.data());
}

// A row waits for the one below it: then its single pixels that touch no
// other, most regions of a pair of screenshots, are reported at once, and
// only the rest of the row is labelled.
void RegionFinder::addUnmatchedBits(const uint64_t* bits)
{
    if (m_rowsIn == 0) {
        m_firstX = m_firstY = -1;
        std::fill(m_above.begin(), m_above.end(), 0);
    }
    if (m_firstY < 0)
        for (std::size_t w = 0; w < m_pending.size(); ++w)
            if (bits[w] != 0) {
                m_firstX = static_cast<int32_t>(static_cast<int64_t>(w) * kWordPixels + std::countr_zero(bits[w]));
                m_firstY = m_rowsIn;
                break;
            }
    if (m_rowsIn > 0)
        labelPending(bits);
    std::copy(bits, bits + m_pending.size(), m_pending.begin());
    ++m_rowsIn;
}

// Two empty rows close every region open before them and leave nothing
// pending; the rows after them change nothing but the row number.
void RegionFinder::addEmptyRows(int64_t count)
{
    std::fill(m_bits.begin(), m_bits.end(), 0);
    for (int64_t i = 0; i < std::min<int64_t>(count, 2); ++i)
        addUnmatchedBits(m_bits.data());
    if (count > 2) {
        m_rowsIn += static_cast<int32_t>(count - 2);
        m_row += static_cast<int32_t>(count - 2);
    }
}

void RegionFinder::finish()
{
    if (m_rowsIn > 0) {
        std::fill(m_bits.begin(), m_bits.end(), 0);
        labelPending(m_bits.data());
    }
    materialisePrevious();
    for (std::size_t i = 0; i < m_previous.count; ++i) {
        const int32_t label = m_previous.label[i];
        if (m_labels[static_cast<std::size_t>(label)].parent == kFree)
            continue;
        report(m_labels[static_cast<std::size_t>(label)]);
        release(label);
    }
    m_previous.count = 0;
    m_row = 0;
    m_rowsIn = 0;
    m_oneRoot = kFree;
}

// The pending row, now that the row below it is known.
void RegionFinder::labelPending(const uint64_t* below)
{
    reportSinglePixels(below);
    if (m_oneRoot != kFree) {
        spreadAbove();
        if (extendOneRegion()) {
            std::swap(m_above, m_pending);
            ++m_row;
            return;
        }
    }
    materialisePrevious();
    findRuns(m_pending.data());
    if (m_current.count != 0 && m_previous.count != 0 && m_oneRoot != kFree) {
        labelUnderOneRegion();
        std::swap(m_previous, m_current);
    } else if (m_current.count != 0 || m_previous.count != 0) {
        labelRuns();
        if (m_merged)
            closeFinishedRegions();
        else
            closeUntouched();
        std::swap(m_previous, m_current);
        m_oneRoot = oneRootOf(m_previous);
    }
    m_current.count = 0;
    std::swap(m_above, m_pending);
    ++m_row;
}

// The last row labelled, spread by a pixel either way: the pixels of the row
// being labelled that it touches.
void RegionFinder::spreadAbove()
{
    const std::size_t words = m_above.size();
    for (std::size_t w = 0; w < words; ++w) {
        const uint64_t fromLeft = w > 0 ? m_above[w - 1] >> 63 : 0;
        const uint64_t fromRight = w + 1 < words ? m_above[w + 1] << 63 : 0;
        m_spread[w] = m_above[w] | m_above[w] << 1 | fromLeft | m_above[w] >> 1 | fromRight;
    }
}

// Under one region, a row each of whose pixels touches the row above is all
// that region: its pixels and extent are added from the words, and its runs
// are not even listed (materialisePrevious lists them when a later row needs
// them). False, doing nothing, for any other row.
bool RegionFinder::extendOneRegion()
{
    const std::size_t words = m_pending.size();
    uint64_t outside = 0;
    for (std::size_t w = 0; w < words; ++w)
        outside |= m_pending[w] & ~m_spread[w];
    const int64_t pixels = outside == 0 ? CountBits(m_pending.data(), words) : 0;
    if (outside != 0 || pixels == 0)
        return false;
    std::size_t first = 0, last = words - 1;
    while (m_pending[first] == 0)
        ++first;
    while (m_pending[last] == 0)
        --last;
    const auto left = static_cast<int32_t>(static_cast<int64_t>(first) * kWordPixels + std::countr_zero(m_pending[first]));
    const auto right =
        static_cast<int32_t>(static_cast<int64_t>(last) * kWordPixels + 63 - std::countl_zero(m_pending[last]));
    extend(m_oneRoot, left, right + 1, pixels);
    m_previousUnlisted = true;
    return true;
}

// The runs of the last row labelled, all of the one region, when
// extendOneRegion left them unlisted.
void RegionFinder::materialisePrevious()
{
    if (!m_previousUnlisted)
        return;
    m_previousUnlisted = false;
    findRuns(m_above.data());
    std::swap(m_previous, m_current);
    m_current.count = 0;
    for (std::size_t i = 0; i < m_previous.count; ++i)
        m_previous.label[i] = m_oneRoot;
}

// The root every run of `runs` holds, if they all hold the same one.
int32_t RegionFinder::oneRootOf(const Runs& runs) const
{
    if (runs.count == 0)
        return kFree;
    for (std::size_t i = 1; i < runs.count; ++i)
        if (runs.label[i] != runs.label[0])
            return kFree;
    return runs.label[0];
}

// Every run of the row above belongs to one region (a large area that
// differs, a pattern joined at its corners): a run of this row either touches
// the row above, and is that region, or it does not, and starts a region of
// its own. Whether it touches is one test of its pixels against the row above
// spread by a pixel either way; no runs need be paired.
void RegionFinder::labelUnderOneRegion()
{
    const int32_t root = m_oneRoot;
    bool continued = false;
    bool allContinue = true;
    Extent pending;
    for (std::size_t i = 0; i < m_current.count; ++i) {
        const int32_t begin = m_current.begin[i];
        const int32_t end = m_current.end[i];
        int32_t label = root;
        if (anyBit(m_spread.data(), begin, end))
            continued = true;
        else {
            label = newLabel();
            allContinue = false;
        }
        if (label != pending.root)
            flush(pending);
        pending.add(label, begin, end);
        m_current.label[i] = label;
    }
    flush(pending);
    if (!continued) {
        report(m_labels[static_cast<std::size_t>(root)]);
        release(root);
    }
    m_oneRoot = allContinue ? root : kFree;
}

// Whether any bit of [begin, end) is set.
bool RegionFinder::anyBit(const uint64_t* bits, int64_t begin, int64_t end)
{
    for (int64_t w = begin / kWordPixels; w * kWordPixels < end; ++w) {
        const int64_t from = std::max<int64_t>(begin - w * kWordPixels, 0);
        const int64_t to = std::min<int64_t>(end - w * kWordPixels, kWordPixels);
        const uint64_t mask = (to == kWordPixels ? ~uint64_t{0} : (uint64_t{1} << to) - 1) & (~uint64_t{0} << from);
        if ((bits[w] & mask) != 0)
            return true;
    }
    return false;
}

// A pixel of the pending row none of whose eight neighbours is unmatched is a
// region of its own: it is reported and taken out of the row.
void RegionFinder::reportSinglePixels(const uint64_t* below)
{
    const std::size_t words = m_pending.size();
    LonePixelsRow(m_above.data(), m_pending.data(), below, words, m_single.data());
    for (std::size_t w = 0; w < words; ++w) {
        const uint64_t single = m_single[w];
        if (single == 0)
            continue;
        m_pending[w] &= ~single;
        ForEachBit(&single, 1, [&](int64_t i) {
            const auto x = static_cast<int32_t>(static_cast<int64_t>(w) * kWordPixels + i);
            ++m_reported;
            if (m_sink)
                m_sink(Region{x, m_row, 1, 1, 1});
        });
    }
}

// The runs are read off the words with bit scans.
void RegionFinder::findRuns(const uint64_t* bits)
{
    int64_t open = -1; // the start of a run that goes on into the next word
    for (std::size_t w = 0; w < m_bits.size(); ++w) {
        uint64_t word = bits[w];
        const int64_t base = static_cast<int64_t>(w) * kWordPixels;
        if (open >= 0) {
            if (word == ~uint64_t{0})
                continue;
            const int end = std::countr_one(word);
            m_current.push(static_cast<int32_t>(open), static_cast<int32_t>(base + end));
            open = -1;
            word &= ~uint64_t{0} << end;
        }
        while (word != 0) {
            const int begin = std::countr_zero(word);
            const uint64_t after = ~word & (~uint64_t{0} << begin);
            if (after == 0) {
                open = base + begin;
                break;
            }
            const int end = std::countr_zero(after);
            m_current.push(static_cast<int32_t>(base + begin), static_cast<int32_t>(base + end));
            word &= ~uint64_t{0} << end;
        }
    }
    if (open >= 0)
        m_current.push(static_cast<int32_t>(open), m_width);
}

// Each run of the current row takes the region of the first run above that
// touches it and merges into it the regions of the others. A run above
// touches [begin, end) when it covers some pixel from begin - 1 to end.
//
// Long stretches of runs belong to one region (a pattern of small pieces
// joined at their corners, a hatched area): the last root found is kept, and
// the runs' pixels and extent are added up before they are added to it.
void RegionFinder::labelRuns()
{
    m_merged = false;
    m_untouched.clear();
    const std::size_t above = m_previous.count;
    std::size_t first = 0;   // the first run above that may touch the current run
    std::size_t visited = 0; // runs above before this one are touched or listed untouched
    int32_t lastLabel = kFree; // a label of a run above, and its root
    int32_t lastRoot = kFree;
    Extent pending;            // of runs not yet added to their root
    for (std::size_t i = 0; i < m_current.count; ++i) {
        const int32_t begin = m_current.begin[i];
        const int32_t end = m_current.end[i];
        while (first < above && m_previous.end[first] < begin)
            ++first;
        for (; visited < first; ++visited)
            m_untouched.push_back(static_cast<int32_t>(visited));
        int32_t root = kFree;
        std::size_t k = first;
        for (; k < above && m_previous.begin[k] <= end; ++k) {
            const int32_t label = m_previous.label[k];
            if (label != lastLabel) {
                lastLabel = label;
                lastRoot = find(label);
            }
            if (root == kFree || root == lastRoot) {
                root = lastRoot;
                continue;
            }
            flush(pending);
            root = unite(root, lastRoot);
            lastLabel = kFree; // roots may have changed
        }
        if (root == kFree)
            root = newLabel();
        if (root != pending.root)
            flush(pending);
        pending.add(root, begin, end);
        m_current.label[i] = root;
        if (k > first) {
            visited = std::max(visited, k);
            // The last run above that touched this one may touch the next as well.
            first = k - 1;
        }
    }
    flush(pending);
    for (; visited < above; ++visited)
        m_untouched.push_back(static_cast<int32_t>(visited));
}

void RegionFinder::flush(Extent& pending)
{
    if (pending.root != kFree)
        extend(pending.root, pending.left, pending.right + 1, pending.pixels);
    pending = Extent{};
}

// After a row in which regions merged: every run of the current row is given
// its region's root, and the labels of the row above are no longer needed. A
// label merged into another region is released; a root that no run of this
// row continued is reported first.
void RegionFinder::closeFinishedRegions()
{
    for (std::size_t i = 0; i < m_current.count; ++i)
        m_current.label[i] = find(m_current.label[i]);
    for (std::size_t i = 0; i < m_previous.count; ++i) {
        const int32_t label = m_previous.label[i];
        const Label& node = m_labels[static_cast<std::size_t>(label)];
        if (node.parent == kFree)
            continue; // a label several runs above shared, already handled
        if (node.parent == label && node.bottom < m_row)
            report(node);
        if (node.parent != label || node.bottom < m_row)
            release(label);
    }
}

// After a row without merges every label is a root and the current row's runs
// hold them; only a region some run above does not reach down from can have
// ended, and it has when no run of its own reached this row.
void RegionFinder::closeUntouched()
{
    for (int32_t index : m_untouched) {
        const int32_t label = m_previous.label[static_cast<std::size_t>(index)];
        const Label& node = m_labels[static_cast<std::size_t>(label)];
        if (node.parent == kFree || node.bottom == m_row)
            continue;
        report(node);
        release(label);
    }
}

// A region with no pixels yet, on the current row.
int32_t RegionFinder::newLabel()
{
    int32_t label;
    if (m_freeLabels.empty()) {
        label = static_cast<int32_t>(m_labels.size());
        m_labels.emplace_back();
    } else {
        label = m_freeLabels.back();
        m_freeLabels.pop_back();
    }
    m_labels[static_cast<std::size_t>(label)] = Label{label, INT32_MAX, -1, m_row, m_row, 0};
    return label;
}

void RegionFinder::extend(int32_t root, int32_t begin, int32_t end, int64_t pixels)
{
    Label& node = m_labels[static_cast<std::size_t>(root)];
    node.left = std::min(node.left, begin);
    node.right = std::max(node.right, end - 1);
    node.bottom = m_row;
    node.pixels += pixels;
}

int32_t RegionFinder::find(int32_t label)
{
    int32_t root = label;
    while (m_labels[static_cast<std::size_t>(root)].parent != root)
        root = m_labels[static_cast<std::size_t>(root)].parent;
    while (label != root) {
        const int32_t next = m_labels[static_cast<std::size_t>(label)].parent;
        m_labels[static_cast<std::size_t>(label)].parent = root;
        label = next;
    }
    return root;
}

// Merges the region of root b into that of root a; returns a.
int32_t RegionFinder::unite(int32_t a, int32_t b)
{
    if (a == b)
        return a;
    Label& kept = m_labels[static_cast<std::size_t>(a)];
    Label& merged = m_labels[static_cast<std::size_t>(b)];
    kept.left = std::min(kept.left, merged.left);
    kept.right = std::max(kept.right, merged.right);
    kept.top = std::min(kept.top, merged.top);
    kept.bottom = std::max(kept.bottom, merged.bottom);
    kept.pixels += merged.pixels;
    merged.parent = a;
    m_merged = true;
    return a;
}

void RegionFinder::release(int32_t label)
{
    m_labels[static_cast<std::size_t>(label)].parent = kFree;
    m_freeLabels.push_back(label);
}

void RegionFinder::report(const Label& root)
{
    ++m_reported;
    if (m_sink)
        m_sink(Region{root.left, root.top, root.right - root.left + 1, root.bottom - root.top + 1, root.pixels});
}

namespace {

// Whether a comes before b in the order of LargestRegions.
bool larger(const Region& a, const Region& b)
{
    return std::make_tuple(-a.pixels, a.y, a.x, a.width, a.height) <
           std::make_tuple(-b.pixels, b.y, b.x, b.width, b.height);
}

} // namespace

LargestRegions::LargestRegions(int keep) : m_keep(static_cast<std::size_t>(std::max(keep, 0)))
{
    m_heap.reserve(m_keep);
}

void LargestRegions::add(const Region& region)
{
    ++m_count;
    keep(region);
}

void LargestRegions::add(const LargestRegions& other)
{
    m_count += other.m_count;
    for (const Region& region : other.m_heap)
        keep(region);
}

void LargestRegions::keep(const Region& region)
{
    // Most regions are smaller than every one kept: no ordering needed.
    if (m_keep == 0 || (m_heap.size() == m_keep && region.pixels < m_heap.front().pixels))
        return;
    if (m_heap.size() < m_keep) {
        m_heap.push_back(region);
        std::push_heap(m_heap.begin(), m_heap.end(), larger);
    } else if (larger(region, m_heap.front())) {
        std::pop_heap(m_heap.begin(), m_heap.end(), larger);
        m_heap.back() = region;
        std::push_heap(m_heap.begin(), m_heap.end(), larger);
    }
}

std::vector<Region> LargestRegions::largest() const
{
    std::vector<Region> regions = m_heap;
    std::sort(regions.begin(), regions.end(), larger);
    return regions;
}

std::vector<Region> FindRegions(const ImageDesc& map)
{
    if (map.pixels == nullptr || map.width <= 0 || map.height <= 0 || map.bytesPerPixel <= 0 || map.rowBytes <= 0)
        return {};
    std::vector<Region> regions;
    RegionFinder finder(map.width, map.bytesPerPixel, [&](const Region& region) { regions.push_back(region); });
    for (int64_t y = 0; y < map.height; ++y)
        finder.addRow(map.pixels + y * map.rowBytes);
    finder.finish();
    const auto readingOrder = [](const Region& r) { return std::tie(r.y, r.x, r.width, r.height, r.pixels); };
    std::sort(regions.begin(), regions.end(),
              [&](const Region& a, const Region& b) { return readingOrder(a) < readingOrder(b); });
    return regions;
}
