#include "analysis/PassAnalysis.h"

#include <bit>

#include "engine/BitRows.h"
#include "engine/PixelRules.h"

PassAnalysis::PassAnalysis(const CompareSettings& settings, int keepRegions)
    : m_keepRegions(keepRegions),
      m_threshold(settings.method == CompareMethod::Exact ? uint8_t{0} : engine::clampLuminance(settings.luminance)),
      m_neighbourhood(settings.method == CompareMethod::Neighbourhood),
      m_window(m_neighbourhood && engine::clampRange(settings.range) > 0)
{
}

PassAnalysis::~PassAnalysis() = default;

PassAnalysis::Rows::Rows(int32_t width, int keepRegions)
    : regions(width, keepRegions), words(WordsForWidth(width)), values(static_cast<std::size_t>(width)),
      nonZero(words), ignored(words), atPlace(words)
{
}

void PassAnalysis::onStart(int32_t mapWidth, int32_t /*mapHeight*/, int workers)
{
    m_width = mapWidth;
    m_workers.clear();
    m_workers.resize(static_cast<std::size_t>(workers));
}

void PassAnalysis::onBlock(const RowBlock& block, int worker)
{
    Worker& w = m_workers[static_cast<std::size_t>(worker)];
    w.firstY = -1;
    if (block.equal) {
        // Every pixel the mask keeps is equal: a difference of 0, matched at
        // its own place.
        const int64_t compared = block.count * block.mapWidth - block.ignoredCount;
        w.histogram.addZeros(compared);
        if (m_neighbourhood)
            w.matchedAtPlace += compared;
        return;
    }
    if (!w.rows)
        w.rows = std::make_unique<Rows>(m_width, m_keepRegions);
    workRows(w, block);
    findFirst(w, block);
    w.rows->regions.label(block.y0, block.count, w.rows->unmatched.data());
}

// Each row's differences counted into the worker's histogram, and its
// unmatched pixels set in the block's bits.
void PassAnalysis::workRows(Worker& w, const RowBlock& block)
{
    Rows& r = *w.rows;
    if (r.unmatched.size() < static_cast<std::size_t>(block.count) * r.words)
        r.unmatched.resize(static_cast<std::size_t>(block.count) * r.words);
    if (m_threshold == 0 && !m_neighbourhood) {
        for (int64_t i = 0; i < block.count; ++i)
            exactRow(w.histogram, r, block, i);
        // Every matched pixel, and only those, differs by 0.
        w.histogram.addZeros(block.matched);
        return;
    }
    int64_t unmatchedAtPlace = 0;
    for (int64_t i = 0; i < block.count; ++i) {
        tolerantRow(r, block, i, unmatchedAtPlace);
        w.histogram.addRow(DifferenceRow{r.values.data(), r.nonZero.data()},
                           block.ignoredRow(i) != nullptr ? r.ignored.data() : nullptr, block.mapWidth);
    }
    if (m_neighbourhood)
        w.matchedAtPlace += block.count * block.mapWidth - block.ignoredCount - unmatchedAtPlace;
}

// Unmatched exactly where the difference is not 0: most rows have few such
// pixels, found straight from the map, and only those are worked out.
void PassAnalysis::exactRow(DifferenceHistogram& histogram, Rows& r, const RowBlock& block, int64_t i)
{
    uint64_t* bits = r.unmatched.data() + static_cast<std::size_t>(i) * r.words;
    const uint8_t* first = block.firstRow(block.y0 + i);
    const uint8_t* ignoredBytes = block.ignoredRow(i);
    if (histogram.addUnmatchedOfMap(block.map.row(i), first, block.second.row(i), block.mapWidth,
                                    block.bytesPerPixel, ignoredBytes, bits))
        return;
    LargestDifferencesRow(first, block.second.row(i), block.mapWidth, block.bytesPerPixel,
                          DifferenceRow{r.values.data(), bits});
    if (ignoredBytes != nullptr) {
        NonZeroBits(ignoredBytes, block.mapWidth, r.ignored.data());
        for (std::size_t w = 0; w < r.words; ++w)
            bits[w] &= ~r.ignored[w];
    }
    histogram.addAt(bits, r.values.data(), block.mapWidth);
}

// Every pixel's difference is worked out; those above the threshold, or, for
// the neighbourhood method, above it even at the best place of the window,
// are the unmatched ones.
void PassAnalysis::tolerantRow(Rows& r, const RowBlock& block, int64_t i, int64_t& unmatchedAtPlace)
{
    const int64_t y = block.y0 + i;
    const DifferenceRow row{r.values.data(), r.nonZero.data()};
    const uint64_t* ignored = nullptr;
    if (const uint8_t* ignoredBytes = block.ignoredRow(i)) {
        NonZeroBits(ignoredBytes, block.mapWidth, r.ignored.data());
        ignored = r.ignored.data();
    }
    LargestDifferencesRow(block.firstRow(y), block.second.row(i), block.mapWidth, block.bytesPerPixel, row);
    if (m_neighbourhood) {
        BitsAbove(row, block.mapWidth, m_threshold, ignored, r.atPlace.data());
        unmatchedAtPlace += CountBits(r.atPlace.data(), r.words);
    }
    if (m_window) {
        const WindowRows rows{block.firstRow(y - 1), block.firstRow(y), block.firstRow(y + 1), block.firstWidth};
        WindowDifferencesRow(rows, block.second.row(i), block.mapWidth, block.bytesPerPixel, row);
    }
    BitsAbove(row, block.mapWidth, m_threshold, ignored, r.unmatched.data() + static_cast<std::size_t>(i) * r.words);
}

void PassAnalysis::findFirst(Worker& w, const RowBlock& block)
{
    const Rows& r = *w.rows;
    for (int64_t i = 0; i < block.count && w.firstY < 0; ++i) {
        const uint64_t* bits = r.unmatched.data() + static_cast<std::size_t>(i) * r.words;
        for (std::size_t word = 0; word < r.words; ++word)
            if (bits[word] != 0) {
                w.firstX = static_cast<int64_t>(word) * kPixelsPerWord + std::countr_zero(bits[word]);
                w.firstY = block.y0 + i;
                break;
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
        if (m_join)
            m_join->addEmptyRows(block.count);
        else
            m_rowsBeforeJoin += block.count;
        return;
    }
    if (!m_join) {
        m_join = std::make_unique<RegionJoin>(m_width, m_keepRegions);
        if (m_rowsBeforeJoin > 0)
            m_join->addEmptyRows(m_rowsBeforeJoin);
    }
    m_join->add(w.rows->regions.edges());
}

PassAnalysisResult PassAnalysis::result()
{
    PassAnalysisResult result;
    DifferenceHistogram histogram;
    LargestRegions largest(m_keepRegions);
    for (const Worker& w : m_workers) {
        histogram.add(w.histogram);
        result.matchedAtPlace += w.matchedAtPlace;
        if (w.rows)
            largest.add(w.rows->regions.complete());
    }
    if (m_join) {
        m_join->finish();
        largest.add(m_join->regions());
    }
    result.curve = CurveOf(histogram);
    result.regionCount = largest.count();
    result.largestRegions = largest.largest();
    result.hasFirstUnmatched = m_firstY >= 0;
    result.firstUnmatchedX = static_cast<int32_t>(m_firstX);
    result.firstUnmatchedY = static_cast<int32_t>(m_firstY);
    return result;
}
