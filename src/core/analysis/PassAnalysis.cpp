#include "analysis/PassAnalysis.h"

#include <algorithm>
#include <bit>

#include "engine/BitRows.h"
#include "engine/PixelRules.h"

PassAnalysis::PassAnalysis(const CompareSettings& settings, int keepRegions)
    : m_keepRegions(keepRegions),
      m_threshold(settings.method == CompareMethod::Exact ? uint8_t{0} : engine::clampLuminance(settings.luminance)),
      m_perceptual(settings.method == CompareMethod::Perceptual),
      m_neighbourhood(settings.method == CompareMethod::Neighbourhood),
      m_window(m_neighbourhood && engine::clampRange(settings.range) > 0), m_largest(keepRegions)
{
}

PassAnalysis::~PassAnalysis() = default;

PassAnalysis::Rows::Rows(int32_t width)
    : words(WordsForWidth(width)), values(static_cast<std::size_t>(width)), nonZero(words), ignored(words),
      scratch(words)
{
}

void PassAnalysis::onStart(int32_t mapWidth, int32_t /*mapHeight*/, int workers)
{
    m_width = mapWidth;
    m_workers.clear();
    for (int i = 0; i < workers; ++i)
        m_workers.emplace_back(m_keepRegions);
    m_mostWaiting = 4 * static_cast<std::size_t>(workers);
}

void PassAnalysis::onStop()
{
    {
        const std::lock_guard lock(m_turnMutex);
        m_stopped = true;
    }
    m_turnChanged.notify_all();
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
    } else {
        if (!w.rows)
            w.rows = std::make_unique<Rows>(m_width);
        Rows& r = *w.rows;
        if (r.unmatched.size() < static_cast<std::size_t>(block.count) * r.words)
            r.unmatched.resize(static_cast<std::size_t>(block.count) * r.words);
        if (m_perceptual)
            perceptualRows(w, block);
        else if (m_threshold == 0 && !m_neighbourhood)
            exactRows(w, block);
        else
            tolerantRows(w, block);
        findFirst(w, block);
        setAside(w, block);
    }
    leave(w, block);
}

// The block's bits, left for the regions in row order. A worker waits only
// while too many blocks wait already, which a worker stalled on a block
// before them can cause.
void PassAnalysis::leave(Worker& w, const RowBlock& block)
{
    std::unique_lock lock(m_turnMutex);
    m_turnChanged.wait(lock, [&] { return m_waiting.size() < m_mostWaiting || block.y0 == m_nextRow || m_stopped; });
    if (m_stopped)
        return;
    Done done{block.y0, block.count, w.firstX, w.firstY, {}};
    if (!block.equal) {
        if (!m_spare.empty()) {
            done.unmatched = std::move(m_spare.back());
            m_spare.pop_back();
        }
        const auto* rows = w.rows->unmatched.data();
        done.unmatched.assign(rows, rows + static_cast<std::size_t>(block.count) * w.rows->words);
    }
    m_waiting.push_back(std::move(done));
    if (!m_taking)
        takeInOrder(lock);
}

// Takes the blocks that wait, as long as the next one in row order is among
// them, the lock released while each is worked; the other workers leave
// their blocks meanwhile for this one to take.
void PassAnalysis::takeInOrder(std::unique_lock<std::mutex>& lock)
{
    m_taking = true;
    for (;;) {
        const auto next = std::find_if(m_waiting.begin(), m_waiting.end(),
                                       [&](const Done& done) { return done.y0 == m_nextRow; });
        if (next == m_waiting.end())
            break;
        Done done = std::move(*next);
        m_waiting.erase(next);
        lock.unlock();
        take(done);
        lock.lock();
        m_nextRow = done.y0 + done.count;
        m_spare.push_back(std::move(done.unmatched));
        m_turnChanged.notify_all();
    }
    m_taking = false;
}

// Unmatched exactly where the difference is not 0: the matched pixels all
// count as 0 at once. In a block with few unmatched pixels, they are found
// straight from the map, one by one, and only theirs are worked out; in one
// with many (two pictures with nothing in common, a pattern), every pixel's
// is, without looking for them first.
void PassAnalysis::exactRows(Worker& w, const RowBlock& block)
{
    Rows& r = *w.rows;
    const int64_t unmatched = block.count * block.mapWidth - block.ignoredCount - block.matched;
    const bool few = unmatched <= block.count * (block.mapWidth / 16 + 1);
    // Last row first: the rows compared last are the likeliest still to be
    // in the cache.
    for (int64_t i = block.count - 1; i >= 0; --i) {
        uint64_t* bits = r.unmatchedRow(i);
        const uint8_t* first = block.firstRow(block.y0 + i);
        const uint8_t* ignoredBytes = block.ignoredRow(i);
        const uint64_t* given = block.unmatched != nullptr ? block.unmatched + i * r.words : nullptr;
        if (few && w.histogram.addUnmatchedOfMap(block.map.row(i), first, block.second.row(i), block.mapWidth,
                                                 block.bytesPerPixel, ignoredBytes, bits, given))
            continue;
        LargestDifferencesRow(first, block.second.row(i), block.mapWidth, block.bytesPerPixel,
                              DifferenceRow{r.values.data(), bits});
        if (ignoredBytes != nullptr) {
            NonZeroBits(ignoredBytes, block.mapWidth, r.ignored.data());
            for (std::size_t word = 0; word < r.words; ++word)
                bits[word] &= ~r.ignored[word];
        }
        w.histogram.addAt(bits, r.values.data(), block.mapWidth);
    }
    w.histogram.addZeros(block.matched);
}

// Every pixel's difference is worked out; those above the threshold, or, for
// the neighbourhood method, above it even at the best place of the window,
// are the unmatched ones.
void PassAnalysis::tolerantRows(Worker& w, const RowBlock& block)
{
    Rows& r = *w.rows;
    const DifferenceRow row{r.values.data(), r.nonZero.data()};
    int64_t unmatchedAtPlace = 0;
    for (int64_t i = 0; i < block.count; ++i) {
        const int64_t y = block.y0 + i;
        const uint64_t* ignored = nullptr;
        if (const uint8_t* ignoredBytes = block.ignoredRow(i)) {
            NonZeroBits(ignoredBytes, block.mapWidth, r.ignored.data());
            ignored = r.ignored.data();
        }
        LargestDifferencesRow(block.firstRow(y), block.second.row(i), block.mapWidth, block.bytesPerPixel, row);
        if (m_neighbourhood) {
            BitsAbove(row, block.mapWidth, m_threshold, ignored, r.scratch.data());
            unmatchedAtPlace += CountBits(r.scratch.data(), r.words);
        }
        if (m_window) {
            const WindowRows rows{block.firstRow(y - 1), block.firstRow(y), block.firstRow(y + 1), block.firstWidth};
            WindowDifferencesRow(rows, block.second.row(i), block.mapWidth, block.bytesPerPixel, row);
        }
        w.histogram.addRow(row, ignored, block.mapWidth);
        BitsAbove(row, block.mapWidth, m_threshold, ignored, r.unmatchedRow(i));
    }
    if (m_neighbourhood)
        w.matchedAtPlace += block.count * block.mapWidth - block.ignoredCount - unmatchedAtPlace;
}

// The perceptual method's unmatched pixels are those the map says did not
// match (an ignored pixel matched there); the pass counted the rest.
void PassAnalysis::perceptualRows(Worker& w, const RowBlock& block)
{
    Rows& r = *w.rows;
    uint8_t flags[kPixelsPerWord];
    for (int64_t i = 0; i < block.count; ++i) {
        const uint8_t* map = block.map.row(i);
        uint64_t* bits = r.unmatchedRow(i);
        for (std::size_t word = 0; word < r.words; ++word) {
            const int64_t x0 = static_cast<int64_t>(word) * kPixelsPerWord;
            const int64_t pixels = std::min<int64_t>(kPixelsPerWord, block.mapWidth - x0);
            for (int64_t k = 0; k < pixels; ++k)
                flags[k] = map[(x0 + k) * block.bytesPerPixel] == 0;
            bits[word] = PackFlags(flags, pixels);
        }
    }
    if (block.perceptual != nullptr)
        w.perceptual.add(*block.perceptual);
}

void PassAnalysis::findFirst(Worker& w, const RowBlock& block)
{
    Rows& r = *w.rows;
    for (int64_t i = 0; i < block.count; ++i) {
        const uint64_t* bits = r.unmatchedRow(i);
        for (std::size_t word = 0; word < r.words; ++word)
            if (bits[word] != 0) {
                w.firstX = static_cast<int64_t>(word) * kPixelsPerWord + std::countr_zero(bits[word]);
                w.firstY = block.y0 + i;
                return;
            }
    }
}

// Counts the lone pixels of the rows whose neighbours the block holds and
// takes them out, so that the regions found in row order are only the
// others. Taking them out changes no other region: no pixel that is left had
// one of them for a neighbour.
void PassAnalysis::setAside(Worker& w, const RowBlock& block)
{
    Rows& r = *w.rows;
    // Lone pixels are regions of one pixel, ordered among themselves by y,
    // then x, the order they are met in here: past the first `keep` of the
    // block, none can be among the largest, and they are only counted.
    int64_t offered = 0;
    const int64_t keep = w.lone.keep();
    for (int64_t i = 1; i + 1 < block.count; ++i) {
        uint64_t* bits = r.unmatchedRow(i);
        uint64_t* lone = r.scratch.data();
        LonePixelsRow(r.unmatchedRow(i - 1), bits, r.unmatchedRow(i + 1), r.words, lone);
        for (std::size_t word = 0; word < r.words; ++word)
            bits[word] &= ~lone[word];
        if (offered >= keep) {
            w.lone.countOnly(CountBits(lone, r.words));
            continue;
        }
        ForEachBit(lone, r.words, [&](int64_t x) {
            if (offered++ < keep)
                w.lone.add(Region{static_cast<int32_t>(x), static_cast<int32_t>(block.y0 + i), 1, 1, 1});
            else
                w.lone.countOnly(1);
        });
    }
}

void PassAnalysis::take(const Done& done)
{
    if (m_firstY < 0 && done.firstY >= 0) {
        m_firstX = done.firstX;
        m_firstY = done.firstY;
    }
    if (done.unmatched.empty()) { // equal rows
        m_rowsBeforeFinder += m_finder ? 0 : done.count;
        if (m_finder)
            m_finder->addEmptyRows(done.count);
        return;
    }
    if (!m_finder) {
        m_finder = std::make_unique<RegionFinder>(m_width, 1, [this](const Region& region) { m_largest.add(region); });
        m_finder->addEmptyRows(m_rowsBeforeFinder);
    }
    const std::size_t words = WordsForWidth(m_width);
    for (int64_t i = 0; i < done.count; ++i)
        m_finder->addUnmatchedBits(done.unmatched.data() + static_cast<std::size_t>(i) * words);
}

PassAnalysisResult PassAnalysis::result()
{
    PassAnalysisResult result;
    if (m_finder)
        m_finder->finish();
    DifferenceHistogram histogram;
    for (const Worker& w : m_workers) {
        histogram.add(w.histogram);
        result.perceptual.add(w.perceptual);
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
