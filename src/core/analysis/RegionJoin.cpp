#include "analysis/RegionJoin.h"

#include <algorithm>

#include "engine/BitRows.h"

namespace {

Region regionOf(const OpenRegion& box)
{
    return Region{box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1, box.pixels};
}

bool oneRegion(const std::vector<EdgeRun>& runs)
{
    return std::all_of(runs.begin(), runs.end(), [&](const EdgeRun& run) { return run.region == runs[0].region; });
}

} // namespace

RegionJoin::RegionJoin(int32_t width, int keep)
    : m_words(WordsForWidth(width)), m_regions(keep), m_bottomBits(m_words, 0), m_singles(m_words, 0),
      m_spreadAbove(m_words), m_spreadBelow(m_words), m_joiningAbove(m_words), m_joiningBelow(m_words),
      m_lone(m_words)
{
}

void RegionJoin::add(const BlockEdges& block)
{
    const bool oneRow = block.count == 1;
    // The singles of the last block's last row that touch this block's first
    // row, and the other way round, join regions as runs of one pixel; the
    // others are regions of one pixel (this block's, unless it is a single
    // row, which the block below may still join).
    spread(block.topBits, m_spreadBelow);
    spread(m_bottomBits, m_spreadAbove);
    for (std::size_t w = 0; w < m_words; ++w) {
        m_joiningAbove[w] = m_singles[w] & m_spreadBelow[w];
        m_joiningBelow[w] = block.topSingles[w] & m_spreadAbove[w];
        m_lone[w] = m_singles[w] & ~m_joiningAbove[w];
    }
    addSingles(m_lone.data(), static_cast<int32_t>(m_lastRow));
    if (!oneRow) {
        for (std::size_t w = 0; w < m_words; ++w)
            m_lone[w] = block.topSingles[w] & ~m_joiningBelow[w];
        addSingles(m_lone.data(), static_cast<int32_t>(block.y0));
    }

    m_nodes.clear();
    for (std::size_t i = 0; i < m_open.size(); ++i)
        m_nodes.push_back(Node{static_cast<int32_t>(i), false, m_open[i]});
    m_above = m_bottom;
    promote(m_joiningAbove.data(), static_cast<int32_t>(m_lastRow), m_above);
    mergeRuns(m_above, m_bottom.size());
    const auto offset = static_cast<int32_t>(m_nodes.size());
    for (const OpenRegion& region : block.regions)
        m_nodes.push_back(Node{static_cast<int32_t>(m_nodes.size()), false, region});
    const auto promotedFrom = static_cast<int32_t>(m_nodes.size());
    m_below.clear();
    for (const EdgeRun& run : block.top)
        m_below.push_back(EdgeRun{run.begin, run.end, run.region + offset});
    promote(m_joiningBelow.data(), static_cast<int32_t>(block.y0), m_below);
    mergeRuns(m_below, block.top.size());
    joinRuns(m_above, m_below);

    // The runs of the block's last row, the singles of a single row that
    // joined the row above among them.
    m_above.clear();
    for (const EdgeRun& run : block.bottom)
        m_above.push_back(EdgeRun{run.begin, run.end, run.region + offset});
    if (oneRow) {
        for (const EdgeRun& run : m_below)
            if (run.region >= promotedFrom)
                m_above.push_back(run);
        mergeRuns(m_above, block.bottom.size());
    }
    carryOpen(m_above);
    m_bottomBits = block.bottomBits;
    for (std::size_t w = 0; w < m_words; ++w)
        m_singles[w] = block.bottomSingles[w] & ~(oneRow ? m_joiningBelow[w] : 0);
    m_lastRow = block.y0 + block.count - 1;
}

void RegionJoin::addEmptyRows(int64_t count)
{
    addSingles(m_singles.data(), static_cast<int32_t>(m_lastRow));
    for (const OpenRegion& box : m_open)
        m_regions.add(regionOf(box));
    m_open.clear();
    m_bottom.clear();
    std::fill(m_singles.begin(), m_singles.end(), 0);
    std::fill(m_bottomBits.begin(), m_bottomBits.end(), 0);
    m_lastRow += count;
}

void RegionJoin::finish()
{
    addEmptyRows(1);
}

// Regions of one pixel come here in reading order, the top row first: past
// the first `keep` of them, none can be among the largest.
void RegionJoin::addSingles(const uint64_t* bits, int32_t y)
{
    const int64_t keep = m_regions.keep();
    for (std::size_t w = 0; w < m_words; ++w) {
        if (bits[w] == 0)
            continue;
        if (m_singlesOffered >= keep) {
            m_regions.countOnly(CountBits(bits + w, 1));
            continue;
        }
        ForEachBit(bits + w, 1, [&](int64_t bit) {
            const auto x = static_cast<int32_t>(static_cast<int64_t>(w) * kPixelsPerWord + bit);
            if (m_singlesOffered++ < keep)
                m_regions.add(Region{x, y, 1, 1, 1});
            else
                m_regions.countOnly(1);
        });
    }
}

// Each single of row y a node and a run of its own, added to `runs` left to
// right.
void RegionJoin::promote(const uint64_t* singles, int32_t y, std::vector<EdgeRun>& runs)
{
    ForEachBit(singles, m_words, [&](int64_t bit) {
        const auto x = static_cast<int32_t>(bit);
        const auto node = static_cast<int32_t>(m_nodes.size());
        m_nodes.push_back(Node{node, false, OpenRegion{x, x, y, y, 1}});
        runs.push_back(EdgeRun{x, x + 1, node});
    });
}

// Runs of one row and of the row below it, each left to right: those that
// touch (overlap, or meet at a corner) join their regions.
void RegionJoin::joinRuns(const std::vector<EdgeRun>& above, const std::vector<EdgeRun>& below)
{
    // One region on each side (a large area that differs, a pattern joined at
    // its corners): the first touch says all.
    const bool oneEach = !above.empty() && !below.empty() && oneRegion(above) && oneRegion(below);
    int32_t lastAbove = -1, lastBelow = -1;
    for (std::size_t i = 0, j = 0; i < above.size() && j < below.size();) {
        const EdgeRun& a = above[i];
        const EdgeRun& b = below[j];
        if (a.end < b.begin) {
            ++i;
            continue;
        }
        if (b.end < a.begin) {
            ++j;
            continue;
        }
        if (a.region != lastAbove || b.region != lastBelow) {
            unite(a.region, b.region);
            if (oneEach)
                return;
            lastAbove = a.region;
            lastBelow = b.region;
        }
        // The run that ends first touches nothing further on.
        if (a.end < b.end)
            ++i;
        else
            ++j;
    }
}

int32_t RegionJoin::find(int32_t node)
{
    while (m_nodes[static_cast<std::size_t>(node)].parent != node) {
        Node& n = m_nodes[static_cast<std::size_t>(node)];
        n.parent = m_nodes[static_cast<std::size_t>(n.parent)].parent;
        node = n.parent;
    }
    return node;
}

void RegionJoin::unite(int32_t a, int32_t b)
{
    a = find(a);
    b = find(b);
    if (a == b)
        return;
    OpenRegion& kept = m_nodes[static_cast<std::size_t>(a)].box;
    const OpenRegion& merged = m_nodes[static_cast<std::size_t>(b)].box;
    kept.left = std::min(kept.left, merged.left);
    kept.right = std::max(kept.right, merged.right);
    kept.top = std::min(kept.top, merged.top);
    kept.bottom = std::max(kept.bottom, merged.bottom);
    kept.pixels += merged.pixels;
    m_nodes[static_cast<std::size_t>(b)].parent = a;
}

// A region that no run of the last row reaches is complete; the others are
// kept, numbered again from 0, with the last row's runs.
void RegionJoin::carryOpen(const std::vector<EdgeRun>& lastRow)
{
    for (const EdgeRun& run : lastRow)
        m_nodes[static_cast<std::size_t>(find(run.region))].open = true;
    m_index.assign(m_nodes.size(), -1);
    m_open.clear();
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        const Node& node = m_nodes[i];
        if (node.parent != static_cast<int32_t>(i))
            continue;
        if (!node.open) {
            m_regions.add(regionOf(node.box));
            continue;
        }
        m_index[i] = static_cast<int32_t>(m_open.size());
        m_open.push_back(node.box);
    }
    m_bottom.clear();
    for (const EdgeRun& run : lastRow)
        m_bottom.push_back(EdgeRun{run.begin, run.end, m_index[static_cast<std::size_t>(find(run.region))]});
}

// The pixels of a row and those beside them.
void RegionJoin::spread(const std::vector<uint64_t>& bits, std::vector<uint64_t>& out)
{
    const std::size_t words = bits.size();
    for (std::size_t w = 0; w < words; ++w) {
        const uint64_t fromLeft = w > 0 ? bits[w - 1] >> 63 : 0;
        const uint64_t fromRight = w + 1 < words ? bits[w + 1] << 63 : 0;
        out[w] = bits[w] | bits[w] << 1 | fromLeft | bits[w] >> 1 | fromRight;
    }
}

// Runs sorted in two parts, [0, sortedUpTo) and the rest, merged into one
// order by their starts (runs of one row never overlap).
void RegionJoin::mergeRuns(std::vector<EdgeRun>& runs, std::size_t sortedUpTo)
{
    if (sortedUpTo == 0 || sortedUpTo == runs.size())
        return;
    std::inplace_merge(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(sortedUpTo), runs.end(),
                       [](const EdgeRun& a, const EdgeRun& b) { return a.begin < b.begin; });
}
