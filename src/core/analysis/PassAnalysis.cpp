#include "analysis/PassAnalysis.h"


#include "engine/PixelRules.h"

PassAnalysis::PassAnalysis(const CompareSettings& settings, int keepRegions)
    : m_keepRegions(keepRegions), m_threshold(settings.method == CompareMethod::Exact ? uint8_t{0} : engine::clampLuminance(settings.luminance)),
      m_neighbourhood(settings.method == CompareMethod::Neighbourhood),
      m_window(m_neighbourhood && engine::clampRange(settings.range) > 0), m_largest(keepRegions)
{
}

PassAnalysis::~PassAnalysis() = default;

// What is worked out row by row is made at the first block compared: a pair
// whose rows are all equal (files that hold only their headers, claiming
// millions of pixels a row) needs none of it.
void PassAnalysis::onStart(int32_t mapWidth, int32_t /*mapHeight*/, int workers)
{
    m_width = mapWidth;
    m_words = WordsForWidth(mapWidth);
    m_workers.assign(static_cast<std::size_t>(workers), Worker(m_keepRegions));
    m_started = true;
}

// Each row's differences are counted into the worker's histogram, and the
// bits of its unmatched pixels kept for the regions.
void PassAnalysis::onBlock(const RowBlock& block, int worker)
{
    Worker& w = m_workers[static_cast<std::size_t>(worker)];
    if (block.equal) {
        // Every pixel the mask keeps is equal: a difference of 0, matched at
        // its own place.
        const int64_t compared = block.count * block.mapWidth - block.ignoredCount;
        w.histogram.addZeros(compared);
        if (m_neighbourhood)
            w.matchedAtPlace += compared;
        w.firstY = -1;
        return;
    }
    if (w.unmatched.size() < static_cast<std::size_t>(block.count) * m_words)
        w.unmatched.resize(static_cast<std::size_t>(block.count) * m_words);
    if (w.values.empty()) {
        w.values.resize(static_cast<std::size_t>(m_width));
        w.nonZero.resize(m_words);
        w.ignored.resize(m_words);
    }
    const DifferenceRow row{w.values.data(), w.nonZero.data()};
    int64_t unmatchedAtPlace = 0;
    for (int64_t i = 0; i < block.count; ++i) {
        const int64_t y = block.y0 + i;
        const uint64_t* ignored = nullptr;
        if (const uint8_t* ignoredBytes = block.ignoredRow(i)) {
            NonZeroBits(ignoredBytes, block.mapWidth, w.ignored.data());
            ignored = w.ignored.data();
        }
        uint64_t* unmatched = w.unmatched.data() + static_cast<std::size_t>(i) * m_words;
        if (m_threshold == 0 && !m_neighbourhood)
            DifferencesOfUnmatchedRow(block.map.row(i), block.firstRow(y), block.second.row(i), block.mapWidth,
                                      block.bytesPerPixel, row);
        else
            LargestDifferencesRow(block.firstRow(y), block.second.row(i), block.mapWidth, block.bytesPerPixel, row);
        if (m_neighbourhood) {
            BitsAbove(row, block.mapWidth, m_threshold, ignored, unmatched);
            unmatchedAtPlace += CountBits(unmatched, m_words);
        }
        if (m_window) {
            const WindowRows rows{block.firstRow(y - 1), block.firstRow(y), block.firstRow(y + 1), block.firstWidth};
            WindowDifferencesRow(rows, block.second.row(i), block.mapWidth, block.bytesPerPixel, row);
        }
        w.histogram.addRow(row, ignored, block.mapWidth);
        BitsAbove(row, block.mapWidth, m_threshold, ignored, unmatched);
    }
    if (m_neighbourhood)
        w.matchedAtPlace += block.count * block.mapWidth - block.ignoredCount - unmatchedAtPlace;
    setAside(w, block);
}

// Notes the block's first unmatched pixel, then counts the lone pixels of
// the rows whose neighbours the block holds and takes them out, so that the
// regions found in row order are only the others. Taking them out changes no
// other region: no pixel that is left had one of them for a neighbour.
void PassAnalysis::setAside(Worker& w, const RowBlock& block)
{
    const auto rowBits = [&](int64_t i) { return w.unmatched.data() + static_cast<std::size_t>(i) * m_words; };
    w.firstY = -1;
    for (int64_t i = 0; i < block.count && w.firstY < 0; ++i)
        ForEachBit(rowBits(i), m_words, [&](int64_t x) {
            if (w.firstY < 0) {
                w.firstX = x;
                w.firstY = block.y0 + i;
            }
        });
    // Lone pixels are regions of one pixel, ordered among themselves by y,
    // then x, the order they are met in here: past the first `keep` of the
    // block, none can be among the largest, and they are only counted.
    int64_t offered = 0;
    const int64_t keep = w.lone.keep();
    for (int64_t i = 1; i + 1 < block.count; ++i) {
        uint64_t* row = rowBits(i);
        for (std::size_t word = 0; word < m_words; ++word) {
            if (row[word] == 0)
                continue;
            const uint64_t lone = LonePixels(rowBits(i - 1), row, rowBits(i + 1), word, m_words);
            if (lone == 0)
                continue;
            row[word] &= ~lone;
            if (offered >= keep) {
                w.lone.countOnly(CountBits(&lone, 1));
                continue;
            }
            ForEachBit(&lone, 1, [&](int64_t bit) {
                const auto x = static_cast<int32_t>(static_cast<int64_t>(word) * kPixelsPerWord + bit);
                if (offered++ < keep)
                    w.lone.add(Region{x, static_cast<int32_t>(block.y0 + i), 1, 1, 1});
                else
                    w.lone.countOnly(1);
            });
        }
    }
}

void PassAnalysis::onBlockInOrder(const RowBlock& block, int worker)
{
    const Worker& w = m_workers[static_cast<std::size_t>(worker)];
    if (m_firstY < 0 && w.firstY >= 0) {
        m_firstX = w.firstX;
        m_firstY = w.firstY;
    }
    if (block.equal) {
        m_rowsBeforeFinder += m_finder ? 0 : block.count;
        if (m_finder)
            m_finder->addEmptyRows(block.count);
        return;
    }
    if (!m_finder) {
        m_finder = std::make_unique<RegionFinder>(m_width, 1, [this](const Region& region) { m_largest.add(region); });
        m_finder->addEmptyRows(m_rowsBeforeFinder);
    }
    for (int64_t i = 0; i < block.count; ++i)
        m_finder->addUnmatchedBits(w.unmatched.data() + static_cast<std::size_t>(i) * m_words);
}

PassAnalysisResult PassAnalysis::result()
{
    PassAnalysisResult result;
    if (!m_started)
        return result;
    if (m_finder)
        m_finder->finish();
    DifferenceHistogram histogram;
    for (const Worker& w : m_workers) {
        histogram.add(w.histogram);
        result.matchedAtPlace += w.matchedAtPlace;
        m_largest.add(w.lone);
    }
    result.curve = CurveOf(histogram);
    result.regionCount = m_largest.count();
    result.largestRegions = m_largest.largest();
    result.hasFirstUnmatched = m_firstY >= 0;
    result.firstUnmatchedX = static_cast<int32_t>(m_firstX);
    result.firstUnmatchedY = static_cast<int32_t>(m_firstY);
    return result;
}
