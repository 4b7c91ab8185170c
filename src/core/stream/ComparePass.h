#pragma once
// One comparison streamed through the images: blocks of rows are read from
// both, compared into rows of the map and counted, and handed to observers,
// which render, write or analyse them. Nothing holds a whole image: memory
// grows with the width, the block size and the number of workers, never with
// the height.
//
// The outcome is the one the whole-image engine gives for the same two
// pictures: the same map pixels, the same count. An ignore mask, a third
// picture read alongside, may leave pixels out of the count.

#include <cstdint>
#include <string>
#include <vector>

#include "base/Expected.h"
#include "engine/CompareSettings.h"
#include "io/RowSource.h"
#include "perceptual/PerceptualCounts.h"

// Rows [y0, y0 + count) of the compared area, with what they were decided from.
struct RowBlock {
    int64_t y0 = 0;
    int64_t count = 0;
    int32_t mapWidth = 0;
    int32_t bytesPerPixel = 0; // of both images and the map
    // Rows that neither image supplies (RowSource::suppliedRows): both read
    // as zero bytes, so every pixel is equal and matched, unless the ignore
    // mask leaves it out. They are decided without being read or compared:
    // the block holds the mask's rows, if any, and either no rows of the
    // images and the map at all (for observers that take such blocks whole,
    // PassObserver::takesEqualRuns) or one shared row each, stride 0 (zero
    // bytes in the images, every pixel matched in the map), without the
    // rows above and below that the neighbourhood and perceptual methods read.
    bool equal = false;

    // The first image's rows firstY0 .. firstEnd - 1, its full width: the
    // block's own rows, and for the neighbourhood method the row above and
    // below them where the image has them, for the perceptual method the two
    // above and below where the compared area has them.
    RowSpan first;
    int64_t firstY0 = 0;
    int64_t firstEnd = 0;
    int32_t firstWidth = 0;
    // The second image's rows y0 .. y0 + count - 1, its full width: row i of
    // `second` is row y0 + i. The block holds its rows secondY0 ..
    // secondEnd - 1: for the perceptual method the two above and below the
    // block's own too, where the compared area has them.
    RowSpan second;
    int64_t secondY0 = 0;
    int64_t secondEnd = 0;
    int32_t secondWidth = 0;
    // The map rows: every byte of a pixel 1 where it matched, 0 where not.
    // For the perceptual method a pixel below the threshold or anti-aliased
    // (and not counted) matched.
    RowSpan map;
    // With an ignore mask: one byte per map pixel, 1 where the mask leaves the
    // pixel out, 0 elsewhere; row0 is null without a mask.
    RowSpan ignored;
    // When an observer asks for them (PassObserver::wantsUnmatchedBits) and the
    // rows were compared: the map's unmatched pixels as bits, row i from word
    // i * WordsForWidth(mapWidth), ignored pixels not taken out; else null.
    const uint64_t* unmatched = nullptr;
    // The matched pixels among them, and the pixels left out (which count as
    // neither matched nor unmatched).
    int64_t matched = 0;
    int64_t ignoredCount = 0;

    // For the perceptual method, what its outcomes came to over the block's
    // pixels, the ignored ones left out; null for the other methods and for
    // equal rows (whose pixels are all equal).
    const perceptual::Counts* perceptual = nullptr;

    // Row y of the first image, or null when the block does not hold it.
    const uint8_t* firstRow(int64_t y) const
    {
        return y >= firstY0 && y < firstEnd ? first.row(y - firstY0) : nullptr;
    }
    // Row y of the second image, or null when the block does not hold it.
    const uint8_t* secondRow(int64_t y) const
    {
        return y >= secondY0 && y < secondEnd ? second.row(y - y0) : nullptr;
    }
    // Row i of the ignored bytes, or null without a mask.
    const uint8_t* ignoredRow(int64_t i) const { return ignored.row0 != nullptr ? ignored.row(i) : nullptr; }
};

class PassObserver {
public:
    virtual ~PassObserver() = default;
    // Called before anything else, once the compared area and the pixel size
    // are known: why the pass must not run for this observer (an output that
    // cannot be written at this size), or an empty string.
    virtual std::string refusal(int32_t /*mapWidth*/, int32_t /*mapHeight*/, int32_t /*bytesPerPixel*/) const
    {
        return {};
    }
    // Whether blocks of equal rows (RowBlock::equal) may come without their
    // rows and of any length: a stretch of millions of rows that no file
    // supplies is then one block, decided at once.
    virtual bool takesEqualRuns() const { return false; }
    // Whether blocks whose rows were compared should also carry the map's
    // unmatched pixels as bits (RowBlock::unmatched), made while each row's
    // map is in the cache; the perceptual method gives none.
    virtual bool wantsUnmatchedBits() const { return false; }
    // Called once before the first block, once the two images are known to
    // be comparable: the compared area's size and how many workers will call
    // onBlock.
    virtual void onStart(int32_t /*mapWidth*/, int32_t /*mapHeight*/, int /*workers*/) {}
    // Called on the worker threads for every block, in any order and possibly
    // for several blocks at once; `worker` is 0 .. workers - 1, so per-worker
    // state needs no lock.
    virtual void onBlock(const RowBlock& /*block*/, int /*worker*/) {}
    // Called for every block in row order, one block at a time, after onBlock
    // and by the same worker, before that worker takes another block. Only
    // when inOrder() says so: ordering costs the workers some waiting.
    virtual bool inOrder() const { return false; }
    virtual void onBlockInOrder(const RowBlock& /*block*/, int /*worker*/) {}
    // Called when the pass stops early, failing, by the worker that failed,
    // while other workers may still be in onBlock: the blocks after the
    // failure never come, so an observer that waits for blocks in an order
    // of its own stops waiting.
    virtual void onStop() {}
};

struct PassOptions {
    CompareSettings settings;
    int workers = 0;                   // 0: one per processor, at most kMaxWorkers
    // The rows of each image per block, roughly; 0: kBlockBytes, or for a
    // small picture decoded in order a 48th of it, at least
    // kSmallestDecodedBlock (its rows come from memory: smaller blocks
    // touch fewer fresh pages and keep both workers busy from the start).
    int64_t blockBytes = 0;
};

inline constexpr int64_t kBlockBytes = int64_t{256} << 10;
inline constexpr int64_t kSmallestDecodedBlock = int64_t{16} << 10;
inline constexpr int64_t kDecodedBlocksWanted = 48;

inline constexpr int kMaxWorkers = 4;

struct PassFailure {
    enum class Kind {
        NoRowsOrColumns, // `image` (1 or 2) has a width or height of 0
        NoMemory,        // the blocks' buffers could not be had
        ReadError,       // reading `image` (3: the ignore mask) failed: `read` says why
        MaskTooSmall,    // the ignore mask is narrower or lower than the compared area
        Refused,         // an observer refused the pass before it started: `reason` says why
    };
    Kind kind = Kind::NoMemory;
    int image = 0;
    ReadFailure read; // for ReadError
    std::string reason; // for Refused

    static PassFailure Of(Kind kind, int image = 0) { return PassFailure{kind, image, {}, {}}; }
    static PassFailure Read(int image, ReadFailure read) { return PassFailure{Kind::ReadError, image, std::move(read), {}}; }
    static PassFailure Refusal(std::string reason) { return PassFailure{Kind::Refused, 0, {}, std::move(reason)}; }
};

struct PassResult {
    int32_t mapWidth = 0;
    int32_t mapHeight = 0;
    int64_t matched = 0;
    int64_t ignored = 0;
    // The pixels compared: those of the area the mask does not leave out.
    int64_t total() const { return int64_t{mapWidth} * mapHeight - ignored; }
};

// How many workers RunComparePass will use for these options.
int PassWorkers(const PassOptions& options);

// Compares `first` and `second` over the area they share, aligned at their
// top-left corners. Both must have the same bytes per pixel. They may be the
// same source (two files with the same bytes), whose rows are then read once. `ignoreMask`,
// when given, is a picture at least as large as that area, aligned the same
// way: where it is black (every byte 0) a pixel is left out.
Expected<PassResult, PassFailure> RunComparePass(RowSource& first, RowSource& second, const PassOptions& options,
                                                 const std::vector<PassObserver*>& observers,
                                                 RowSource* ignoreMask = nullptr);
