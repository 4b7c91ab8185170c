#include "stream/ComparePass.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "base/Threads.h"
#include "engine/BitRows.h"
#include "stream/IgnoreMask.h"
#include "engine/MapRows.h"
#include "perceptual/PerceptualRows.h"

namespace {

// Bytes that are written before they are read, so not zeroed first: a
// buffer that a failing read leaves untouched (a file claiming rows of
// gigabytes that it does not hold) costs no memory.
class Bytes {
public:
    void resize(std::size_t count) { m_data.reset(new uint8_t[count]); }
    uint8_t* data() const { return m_data.get(); }

private:
    std::unique_ptr<uint8_t[]> m_data;
};

// One worker's buffers, made once before the pass starts.
struct WorkerBuffers {
    Bytes first;
    Bytes second;
    Bytes map;
    Bytes mask;
    Bytes ignored;
    std::vector<uint64_t> unmatched; // the map's unmatched pixels as bits
    Bytes outcomes;            // the perceptual method's outcomes of a row
    perceptual::Counts counts; // and what they came to over a block
};

// A stretch of the compared area's rows [y0, end), cut into blocks of
// rowsPerBlock rows: rows read and compared, or equal rows that neither
// image supplies.
struct Stretch {
    int64_t y0 = 0;
    int64_t end = 0;
    bool equal = false;
    int64_t rowsPerBlock = 1;
    int64_t firstBlock = 0; // its first block's index among the pass's blocks

    int64_t blocks() const { return (end - y0 + rowsPerBlock - 1) / rowsPerBlock; }
};

// The rows of [0, height) that `source` supplies. A sequential source cannot
// pass rows over, so it is read whole.
RowRange suppliedWithin(const RowSource& source, int64_t height)
{
    if (source.sequential())
        return {0, height};
    const RowRange supplied = source.suppliedRows();
    const int64_t begin = std::clamp<int64_t>(supplied.begin, 0, height);
    return {begin, std::clamp<int64_t>(supplied.end, begin, height)};
}

// Rows [0, height) in stretches: those that `a` or `b` covers are compared,
// the rows between them equal.
std::vector<Stretch> stretchesOf(RowRange a, RowRange b, int64_t height)
{
    std::vector<RowRange> covered;
    for (const RowRange& r : {a, b})
        if (r.end > r.begin)
            covered.push_back(r);
    if (covered.size() == 2) {
        if (covered[1].begin < covered[0].begin)
            std::swap(covered[0], covered[1]);
        if (covered[1].begin <= covered[0].end) {
            covered[0].end = std::max(covered[0].end, covered[1].end);
            covered.pop_back();
        }
    }
    std::vector<Stretch> stretches;
    int64_t at = 0;
    for (const RowRange& r : covered) {
        if (r.begin > at)
            stretches.push_back(Stretch{at, r.begin, true, 1, 0});
        stretches.push_back(Stretch{r.begin, r.end, false, 1, 0});
        at = r.end;
    }
    if (at < height)
        stretches.push_back(Stretch{at, height, true, 1, 0});
    return stretches;
}

// Map pixels of `Bytes` bytes from the perceptual method's outcomes: every
// outcome but Unmatched matched.
template <int32_t Bytes>
void mapOfOutcomes(const perceptual::Outcome* outcomes, int32_t width, uint8_t* map)
{
    for (int64_t x = 0; x < width; ++x) {
        const uint8_t matched = outcomes[x] != perceptual::Outcome::Unmatched;
        for (int32_t k = 0; k < Bytes; ++k)
            map[x * Bytes + k] = matched;
    }
}

// How long a worker waits awake for its turn to read a decoded image.
constexpr std::chrono::microseconds kTurnSpin{300};

// A read of the pass: the rows, or why not; no reason when the pass's stop
// ended it.
using PassRead = Expected<RowSpan, std::optional<ReadFailure>>;

PassRead readFailed(ReadFailure failure)
{
    return Fail(std::optional<ReadFailure>(std::move(failure)));
}

// The read stage of a sequential source: blocks take their turn in row
// order, and the rows a block shares with the next (the neighbourhood's
// halo) are kept here, since the source cannot deliver them again.
struct OrderedReads {
    std::mutex mutex;
    std::condition_variable turnChanged;
    std::atomic<int64_t> turn{0}; // the block whose rows are read next
    int64_t nextRow = 0; // the first row the source has not delivered
    std::vector<uint8_t> carried;
    int64_t carriedY0 = 0; // carried holds rows carriedY0 .. nextRow - 1
};

class Pass {
public:
    Pass(RowSource& first, RowSource& second, RowSource* mask, const PassOptions& options,
         const std::vector<PassObserver*>& observers)
        : m_first(first), m_second(second), m_mask(mask), m_comparer(options.settings), m_observers(observers)
    {
        if (options.settings.method == CompareMethod::Perceptual) {
            m_perceptual.emplace(options.settings.perceptual);
            m_firstRadius = m_secondRadius = perceptual::kWindowRadius;
        } else {
            m_firstRadius = m_comparer.radius();
        }
        m_result.mapWidth = std::min(first.width(), second.width());
        m_result.mapHeight = std::min(first.height(), second.height());
        m_bytesPerPixel = first.bytesPerPixel();
        m_mapRowBytes = int64_t{m_result.mapWidth} * m_bytesPerPixel;
        m_keepsMap = !observers.empty();
        const int64_t widest = std::max({first.blockBytes(1), second.blockBytes(1), m_mapRowBytes, int64_t{1}});
        int64_t blockBytes = options.blockBytes;
        if (blockBytes <= 0) {
            blockBytes = kBlockBytes;
            if (first.sequential() || second.sequential())
                blockBytes = std::clamp(first.blockBytes(m_result.mapHeight) / kDecodedBlocksWanted,
                                        kSmallestDecodedBlock, kBlockBytes);
        }
        m_rowsPerBlock = std::clamp<int64_t>(blockBytes / widest, 1, m_result.mapHeight);
        bool takeRuns = mask == nullptr;
        for (const PassObserver* observer : observers) {
            m_ordered = m_ordered || observer->inOrder();
            takeRuns = takeRuns && observer->takesEqualRuns();
            m_unmatchedBits = m_unmatchedBits || observer->wantsUnmatchedBits();
        }
        m_stretches = stretchesOf(suppliedWithin(first, m_result.mapHeight), suppliedWithin(second, m_result.mapHeight),
                                  m_result.mapHeight);
        for (Stretch& stretch : m_stretches) {
            // Without a mask to read, a stretch of equal rows needs no
            // buffers: observers that take it whole get one block.
            stretch.rowsPerBlock = stretch.equal && takeRuns ? stretch.end - stretch.y0 : m_rowsPerBlock;
            stretch.firstBlock = m_blocks;
            m_blocks += stretch.blocks();
            m_compares = m_compares || !stretch.equal;
            m_sharedRows = m_sharedRows || (stretch.equal && !takeRuns);
        }
        m_workers = static_cast<int>(std::min<int64_t>(PassWorkers(options), m_blocks));
    }

    Expected<PassResult, PassFailure> run()
    {
        for (const PassObserver* observer : m_observers)
            if (std::string reason = observer->refusal(m_result.mapWidth, m_result.mapHeight, m_bytesPerPixel);
                !reason.empty())
                return Fail(PassFailure::Refusal(std::move(reason)));
        std::vector<WorkerBuffers> buffers;
        std::vector<std::thread> threads;
        try {
            buffers.resize(static_cast<std::size_t>(m_workers));
            threads.reserve(static_cast<std::size_t>(m_workers));
            for (WorkerBuffers& b : buffers)
                allocate(b);
            if (m_compares && m_first.sequential())
                m_firstReads.carried.resize(carriedBytes(m_first, m_firstRadius));
            if (m_compares && &m_second != &m_first && m_second.sequential())
                m_secondReads.carried.resize(carriedBytes(m_second, m_secondRadius));
            if (m_sharedRows) {
                m_zeros.resize(static_cast<std::size_t>(std::max(m_first.width(), m_second.width()) * m_bytesPerPixel));
                m_matchedRow.assign(static_cast<std::size_t>(m_mapRowBytes), 1);
            }
        } catch (const std::bad_alloc&) {
            return Fail(PassFailure::Of(PassFailure::Kind::NoMemory));
        }

        for (PassObserver* observer : m_observers)
            observer->onStart(m_result.mapWidth, m_result.mapHeight, m_workers);
        for (int worker = 1; worker < m_workers; ++worker) {
            try {
                threads.push_back(StartThreadElsewhere(
                    [this, worker, &buffers] { work(worker, buffers[static_cast<std::size_t>(worker)]); }));
            } catch (const std::system_error&) {
                break; // fewer workers share the blocks
            } catch (const std::bad_alloc&) {
                break;
            }
        }
        work(0, buffers[0]);
        for (std::thread& thread : threads)
            thread.join();

        if (m_failure)
            return Fail(*m_failure);
        m_result.matched = m_matched.load();
        m_result.ignored = m_ignored.load();
        return m_result;
    }

private:
    // The rows a sequential source's blocks share with the next block: those
    // above and below a block that its window reads.
    std::size_t carriedBytes(const RowSource& source, int32_t radius) const
    {
        return static_cast<std::size_t>(2 * int64_t{radius} * source.width() * m_bytesPerPixel);
    }

    // A worker's buffers for the largest block it may read: none for the
    // images and the map when every row is equal.
    void allocate(WorkerBuffers& b) const
    {
        if (m_compares) {
            b.first.resize(static_cast<std::size_t>(m_first.blockBytes(m_rowsPerBlock + 2 * m_firstRadius)));
            if (&m_second != &m_first)
                b.second.resize(static_cast<std::size_t>(m_second.blockBytes(m_rowsPerBlock + 2 * m_secondRadius)));
            b.map.resize(static_cast<std::size_t>((m_keepsMap ? m_rowsPerBlock : 1) * m_mapRowBytes));
            if (m_perceptual)
                b.outcomes.resize(static_cast<std::size_t>(m_result.mapWidth));
            else if (m_unmatchedBits)
                b.unmatched.resize(static_cast<std::size_t>(m_rowsPerBlock) * WordsForWidth(m_result.mapWidth));
        }
        if (m_mask != nullptr) {
            b.mask.resize(static_cast<std::size_t>(m_mask->blockBytes(m_rowsPerBlock)));
            b.ignored.resize(static_cast<std::size_t>(m_rowsPerBlock * m_result.mapWidth));
        }
    }

    const Stretch& stretchOf(int64_t block) const
    {
        std::size_t i = 0;
        while (i + 1 < m_stretches.size() && m_stretches[i + 1].firstBlock <= block)
            ++i;
        return m_stretches[i];
    }

    void work(int worker, WorkerBuffers& buffers)
    {
        int64_t matched = 0;
        int64_t ignored = 0;
        for (;;) {
            const int64_t block = m_next.fetch_add(1);
            if (block >= m_blocks || m_stop.load())
                break;
            RowBlock rows;
            if (!readAndCompare(block, buffers, rows))
                break;
            matched += rows.matched;
            ignored += rows.ignoredCount;
            for (PassObserver* observer : m_observers)
                observer->onBlock(rows, worker);
            if (m_ordered && !handInOrder(block, rows, worker))
                break;
        }
        m_matched += matched;
        m_ignored += ignored;
    }

    bool readAndCompare(int64_t block, WorkerBuffers& buffers, RowBlock& rows)
    {
        const Stretch& stretch = stretchOf(block);
        rows.y0 = stretch.y0 + (block - stretch.firstBlock) * stretch.rowsPerBlock;
        rows.count = std::min(stretch.rowsPerBlock, stretch.end - rows.y0);
        rows.mapWidth = m_result.mapWidth;
        rows.bytesPerPixel = m_bytesPerPixel;
        rows.firstWidth = m_first.width();
        rows.secondWidth = m_second.width();
        if (stretch.equal)
            return decideEqual(buffers, rows);
        // The perceptual method's windows stay inside the compared area, the
        // neighbourhood's inside the first image.
        const int64_t firstLimit = m_perceptual ? m_result.mapHeight : m_first.height();
        rows.firstY0 = std::max<int64_t>(0, rows.y0 - m_firstRadius);
        rows.firstEnd = std::min<int64_t>(firstLimit, rows.y0 + rows.count + m_firstRadius);
        rows.secondY0 = std::max<int64_t>(0, rows.y0 - m_secondRadius);
        rows.secondEnd = std::min<int64_t>(m_result.mapHeight, rows.y0 + rows.count + m_secondRadius);

        auto first = read(m_first, m_firstReads, block, rows.firstY0, rows.firstEnd - rows.firstY0,
                          buffers.first.data());
        if (!first)
            return first.error() && fail(PassFailure::Read(1, *first.error()));
        rows.first = *first;
        if (&m_second == &m_first) {
            // One source on both sides (two files with the same bytes): its
            // rows are read once, the block's own rows serving as the second's.
            rows.second = RowSpan{rows.firstRow(rows.y0), first->stride};
            rows.secondY0 = rows.firstY0;
            rows.secondEnd = rows.firstEnd;
        } else {
            auto second = read(m_second, m_secondReads, block, rows.secondY0, rows.secondEnd - rows.secondY0,
                               buffers.second.data());
            if (!second)
                return second.error() && fail(PassFailure::Read(2, *second.error()));
            rows.second = RowSpan{second->row(rows.y0 - rows.secondY0), second->stride};
        }
        rows.map = RowSpan{buffers.map.data(), m_keepsMap ? m_mapRowBytes : 0};
        if (m_mask != nullptr && !readIgnored(buffers, rows))
            return false;
        if (m_perceptual) {
            comparePerceptual(buffers, rows);
            return true;
        }

        const int64_t radius = m_firstRadius;
        const engine::PixelSteps steps{m_bytesPerPixel, m_bytesPerPixel, m_bytesPerPixel};
        const std::size_t words = WordsForWidth(rows.mapWidth);
        if (!buffers.unmatched.empty())
            rows.unmatched = buffers.unmatched.data();
        for (int64_t i = 0; i < rows.count; ++i) {
            const int64_t y = rows.y0 + i;
            FirstRows window;
            window.above = radius > 0 ? rows.firstRow(y - 1) : nullptr;
            window.centre = rows.firstRow(y);
            window.below = radius > 0 ? rows.firstRow(y + 1) : nullptr;
            window.width = rows.firstWidth;
            window.bytesPerPixel = m_bytesPerPixel;
            auto* mapRow = const_cast<uint8_t*>(rows.map.row(i));
            uint64_t* unmatched = rows.unmatched != nullptr ? buffers.unmatched.data() + i * words : nullptr;
            rows.matched += m_comparer.compare(window, rows.second.row(i), mapRow, rows.mapWidth, steps, unmatched);
            if (const uint8_t* ignoredRow = rows.ignoredRow(i)) {
                const IgnoredCounts counts = CountIgnored(mapRow, ignoredRow, rows.mapWidth, m_bytesPerPixel);
                rows.matched -= counts.ignoredMatched;
                rows.ignoredCount += counts.ignored;
            }
        }
        return true;
    }

    // The perceptual method's rows: each pixel's outcome from the windows of
    // both images around it, then the map row from the outcomes. An ignored
    // pixel is left out (equal, so matched in the map), and taken off the
    // matched ones as for the other methods.
    void comparePerceptual(WorkerBuffers& buffers, RowBlock& rows) const
    {
        buffers.counts = perceptual::Counts();
        auto* outcomes = reinterpret_cast<perceptual::Outcome*>(buffers.outcomes.data());
        for (int64_t i = 0; i < rows.count; ++i) {
            const int64_t y = rows.y0 + i;
            perceptual::PixelWindow first;
            perceptual::PixelWindow second;
            for (int32_t dy = -perceptual::kWindowRadius; dy <= perceptual::kWindowRadius; ++dy) {
                first.rows[dy + perceptual::kWindowRadius] = rows.firstRow(y + dy);
                second.rows[dy + perceptual::kWindowRadius] = rows.secondRow(y + dy);
            }
            first.width = second.width = rows.mapWidth;
            first.bytesPerPixel = second.bytesPerPixel = m_bytesPerPixel;
            const uint8_t* ignoredRow = rows.ignoredRow(i);
            const int64_t unmatchedBefore = buffers.counts.unmatched;
            m_perceptual->compare(first, second, y, outcomes, buffers.counts, ignoredRow);
            auto* mapRow = const_cast<uint8_t*>(rows.map.row(i));
            if (m_bytesPerPixel == 4)
                mapOfOutcomes<4>(outcomes, rows.mapWidth, mapRow);
            else
                mapOfOutcomes<3>(outcomes, rows.mapWidth, mapRow);
            rows.matched += rows.mapWidth - (buffers.counts.unmatched - unmatchedBefore);
            if (ignoredRow != nullptr) {
                const int64_t ignored = CountIgnoredPixels(ignoredRow, rows.mapWidth);
                rows.matched -= ignored;
                rows.ignoredCount += ignored;
            }
        }
        rows.perceptual = &buffers.counts;
    }

    // Rows neither image supplies: both read as zeros, so every pixel is
    // equal and matches by every method (the first image's own pixel is in
    // its window), unless the mask leaves it out.
    bool decideEqual(WorkerBuffers& buffers, RowBlock& rows)
    {
        rows.equal = true;
        rows.firstY0 = rows.secondY0 = rows.y0;
        rows.firstEnd = rows.secondEnd = rows.y0 + rows.count;
        if (m_sharedRows) {
            rows.first = RowSpan{m_zeros.data(), 0};
            rows.second = rows.first;
            rows.map = RowSpan{m_matchedRow.data(), 0};
        }
        if (m_mask != nullptr) {
            if (!readIgnored(buffers, rows))
                return false;
            for (int64_t i = 0; i < rows.count; ++i)
                rows.ignoredCount += CountIgnoredPixels(rows.ignoredRow(i), rows.mapWidth);
        }
        rows.matched = rows.count * rows.mapWidth - rows.ignoredCount;
        return true;
    }

    // The mask's rows of the block, turned into a byte per map pixel.
    bool readIgnored(WorkerBuffers& buffers, RowBlock& rows)
    {
        auto mask = m_mask->readRows(rows.y0, rows.count, buffers.mask.data());
        if (!mask)
            return fail(PassFailure::Read(3, mask.error()));
        rows.ignored = RowSpan{buffers.ignored.data(), rows.mapWidth};
        for (int64_t i = 0; i < rows.count; ++i)
            IgnoredFromMaskRow(mask->row(i), rows.mapWidth, m_mask->bytesPerPixel(),
                               const_cast<uint8_t*>(rows.ignored.row(i)));
        return true;
    }

    // Rows [y0, y0 + count) of an image into `buffer`: one read of a random
    // access source; for a sequential source, once the earlier blocks have
    // had theirs, the rows still carried from the last block and the rest
    // from the source, right behind them.
    PassRead read(RowSource& source, OrderedReads& stage, int64_t block, int64_t y0, int64_t count, uint8_t* buffer)
    {
        if (!source.sequential())
            return whole(source.readRows(y0, count, buffer));
        // The turn usually comes within a block's decoding: waited for
        // awake, before sleeping on it.
        SpinUntil(stage.turn, block, m_stop, kTurnSpin);
        std::unique_lock lock(stage.mutex);
        stage.turnChanged.wait(lock, [&] { return stage.turn == block || m_stop.load(); });
        if (m_stop.load())
            return Fail(std::optional<ReadFailure>());
        const int64_t rowBytes = int64_t{source.width()} * source.bytesPerPixel();
        const int64_t carried = stage.nextRow - y0;
        if (y0 < stage.carriedY0 || carried < 0 || carried > count)
            return readFailed(ReadFailure::System(DecodeError::ReadError, EINVAL));
        if (carried > 0)
            std::memcpy(buffer, stage.carried.data() + (y0 - stage.carriedY0) * rowBytes,
                        static_cast<std::size_t>(carried * rowBytes));
        if (carried < count) {
            auto rows = source.readRows(stage.nextRow, count - carried, buffer + carried * rowBytes);
            if (!rows)
                return readFailed(rows.error());
            if (rows->row0 != buffer + carried * rowBytes || rows->stride != rowBytes)
                return readFailed(ReadFailure::System(DecodeError::ReadError, EINVAL));
        }
        stage.nextRow = y0 + count;
        const int64_t keep = std::min<int64_t>(count, static_cast<int64_t>(stage.carried.size()) / rowBytes);
        stage.carriedY0 = stage.nextRow - keep;
        if (keep > 0)
            std::memcpy(stage.carried.data(), buffer + (count - keep) * rowBytes,
                        static_cast<std::size_t>(keep * rowBytes));
        ++stage.turn;
        stage.turnChanged.notify_all();
        return RowSpan{buffer, rowBytes};
    }

    static PassRead whole(Expected<RowSpan, ReadFailure> rows)
    {
        if (!rows)
            return readFailed(rows.error());
        return *rows;
    }

    // Waits for the block's turn, hands it to the observers that want row
    // order, and passes the turn on. False when the pass was stopped.
    bool handInOrder(int64_t block, const RowBlock& rows, int worker)
    {
        std::unique_lock lock(m_turnMutex);
        m_turnChanged.wait(lock, [&] { return m_turn == block || m_stop.load(); });
        if (m_stop.load())
            return false;
        for (PassObserver* observer : m_observers)
            if (observer->inOrder())
                observer->onBlockInOrder(rows, worker);
        ++m_turn;
        m_turnChanged.notify_all();
        return true;
    }

    // Stops every worker. When both images fail, the first one's failure is
    // the one reported, whichever worker met it first.
    bool fail(const PassFailure& failure)
    {
        {
            std::lock_guard lock(m_turnMutex);
            if (!m_failure || failure.image < m_failure->image)
                m_failure = failure;
            m_stop = true;
        }
        m_turnChanged.notify_all();
        for (OrderedReads* stage : {&m_firstReads, &m_secondReads}) {
            const std::lock_guard lock(stage->mutex);
            stage->turnChanged.notify_all();
        }
        for (PassObserver* observer : m_observers)
            observer->onStop();
        return false;
    }

    RowSource& m_first;
    RowSource& m_second;
    RowSource* m_mask;
    const MapRowComparer m_comparer;
    std::optional<perceptual::RowComparer> m_perceptual; // for the perceptual method
    int32_t m_firstRadius = 0;  // the rows above and below a block that its windows read
    int32_t m_secondRadius = 0;
    const std::vector<PassObserver*>& m_observers;
    PassResult m_result;
    int32_t m_bytesPerPixel = 0;
    int64_t m_mapRowBytes = 0;
    // Whether a block's map rows are kept for the observers; without
    // observers each row's map is written over the last.
    bool m_keepsMap = true;
    int64_t m_rowsPerBlock = 1;
    std::vector<Stretch> m_stretches;
    int64_t m_blocks = 0;
    bool m_compares = false;   // some rows are read and compared
    bool m_sharedRows = false; // equal rows are handed over as shared rows
    bool m_unmatchedBits = false; // compared blocks carry their unmatched bits
    std::vector<uint8_t> m_zeros;      // an image row of equal rows
    std::vector<uint8_t> m_matchedRow; // a map row of them
    int m_workers = 1;
    bool m_ordered = false;

    std::atomic<int64_t> m_next{0};
    std::atomic<int64_t> m_matched{0};
    std::atomic<int64_t> m_ignored{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_turnMutex;
    std::condition_variable m_turnChanged;
    int64_t m_turn = 0;
    std::optional<PassFailure> m_failure;
    OrderedReads m_firstReads;
    OrderedReads m_secondReads;
};

} // namespace

int PassWorkers(const PassOptions& options)
{
    if (options.workers > 0)
        return options.workers;
    const unsigned processors = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp<unsigned>(processors, 1, kMaxWorkers));
}

Expected<PassResult, PassFailure> RunComparePass(RowSource& first, RowSource& second, const PassOptions& options,
                                                 const std::vector<PassObserver*>& observers, RowSource* ignoreMask)
{
    for (int image : {1, 2}) {
        const RowSource& source = image == 1 ? first : second;
        if (source.width() <= 0 || source.height() <= 0)
            return Fail(PassFailure::Of(PassFailure::Kind::NoRowsOrColumns, image));
    }
    if (ignoreMask != nullptr &&
        (ignoreMask->width() < std::min(first.width(), second.width()) ||
         ignoreMask->height() < std::min(first.height(), second.height())))
        return Fail(PassFailure::Of(PassFailure::Kind::MaskTooSmall, 3));
    return Pass(first, second, ignoreMask, options, observers).run();
}
