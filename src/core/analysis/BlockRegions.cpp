#include "analysis/BlockRegions.h"

#include <algorithm>

#include "engine/BitRows.h"

BlockRegions::BlockRegions(int32_t width, int keep)
    : m_words(WordsForWidth(width)), m_complete(keep),
      m_finder(width, 1, [this](const Region& region) {
          Region inMap = region;
          inMap.y += static_cast<int32_t>(m_y0);
          m_complete.add(inMap);
      })
{
}

void BlockRegions::label(int64_t y0, int64_t count, const uint64_t* rows)
{
    m_edges.y0 = y0;
    m_edges.count = count;
    const std::size_t words = static_cast<std::size_t>(count) * m_words;
    if (std::all_of(rows, rows + words, [](uint64_t word) { return word == 0; })) {
        // Most blocks of most pairs: nothing to label, nothing open.
        m_edges.regions.clear();
        m_edges.top.clear();
        m_edges.bottom.clear();
        for (std::vector<uint64_t>* bits :
             {&m_edges.topBits, &m_edges.bottomBits, &m_edges.topSingles, &m_edges.bottomSingles})
            bits->assign(m_words, 0);
        return;
    }
    m_rows.assign(rows, rows + words);
    m_edges.topBits.assign(rows, rows + m_words);
    m_edges.bottomBits.assign(rows + words - m_words, rows + words);
    setSinglesApart(count);
    setLonePixelsApart(y0, count);
    m_y0 = y0;
    m_finder.startBlock(m_edges);
    for (int64_t i = 0; i < count; ++i)
        m_finder.addUnmatchedBits(row(i));
    m_finder.finish();
    for (OpenRegion& region : m_edges.regions) {
        region.top += static_cast<int32_t>(y0);
        region.bottom += static_cast<int32_t>(y0);
    }
}

// The pixels of the first and last rows without a neighbour inside the
// block, most of those rows in a pair of screenshots, are left to the join
// as bits, instead of as regions of their own.
void BlockRegions::setSinglesApart(int64_t count)
{
    m_edges.topSingles.resize(m_words);
    m_edges.bottomSingles.resize(m_words);
    uint64_t* first = row(0);
    uint64_t* last = row(count - 1);
    LonePixelsRow(nullptr, first, count > 1 ? row(1) : nullptr, m_words, m_edges.topSingles.data());
    if (count > 1)
        LonePixelsRow(row(count - 2), last, nullptr, m_words, m_edges.bottomSingles.data());
    else
        m_edges.bottomSingles = m_edges.topSingles;
    for (std::size_t w = 0; w < m_words; ++w) {
        first[w] &= ~m_edges.topSingles[w];
        last[w] &= ~m_edges.bottomSingles[w];
    }
}

// The lone pixels of the rows between the first and the last, each a region
// of one pixel, are counted here and taken out, so that the finder labels
// only the others. Taking them out changes no other region: no pixel that is
// left had one of them for a neighbour.
void BlockRegions::setLonePixelsApart(int64_t y0, int64_t count)
{
    // Lone pixels are ordered among themselves by y, then x, the order they
    // are met in here: past the first `keep` of the block, none can be among
    // the largest, and they are only counted.
    int64_t offered = 0;
    const int64_t keep = m_complete.keep();
    m_lone.resize(m_words);
    for (int64_t i = 1; i + 1 < count; ++i) {
        uint64_t* bits = row(i);
        LonePixelsRow(row(i - 1), bits, row(i + 1), m_words, m_lone.data());
        for (std::size_t w = 0; w < m_words; ++w)
            bits[w] &= ~m_lone[w];
        if (offered >= keep) {
            m_complete.countOnly(CountBits(m_lone.data(), m_words));
            continue;
        }
        ForEachBit(m_lone.data(), m_words, [&](int64_t x) {
            if (offered++ < keep)
                m_complete.add(Region{static_cast<int32_t>(x), static_cast<int32_t>(y0 + i), 1, 1, 1});
            else
                m_complete.countOnly(1);
        });
    }
}
