/*
 * Gives two routes to one comparison a common result, so that a test can compare their PathOutcome
 * values field by field. The document route works through process-wide state: it resets ImageStore
 * and the snapshot, loads both slots, fires a compare command, then reads the store and renders
 * from DisplaySnapshot. The streaming route opens two row sources, runs the pass over them and
 * lets an observer render each block as it arrives. Both take their refusal texts from the same
 * helpers, since a difference in wording would count as a difference in outcome.
 */
#include "ComparisonPaths.h"

#include <algorithm>

#include "io/BmpReader.h"
#include "doc/COrtlanDoc.h"
#include "platform/SilentPlatform.h"
#include "render/PaneRenderers.h"
#include "render/PictureRows.h"
#include "report/ResultReport.h"
#include "store/DisplaySnapshot.h"
#include "store/ImageStore.h"
#include "io/PictureSource.h"

namespace {

std::string notOpened(const std::string& path)
{
    return "not opened: " + path;
}

std::string noRowsOrColumns(int image)
{
    return "cannot compare: image " + std::to_string(image) + " has no rows or columns";
}

constexpr char kNoMapMemory[] = "cannot compare: no memory for the map";

// What the user is shown for a file that was not read: the window's message
// for a BMP refusal or a read error, the decoder's reason for a PNG.
std::string failureText(const std::string& path, const ReadFailure& failure)
{
    // Handled first because this sentence needs the path, which DecodeErrorMessage is not given.
    if (failure.error == DecodeError::ReadError)
        return FileReadErrorText(path);
    if (const char* message = DecodeErrorMessage(failure.error))
        return message;
    // Reached only for errors without a message of their own. The three refusals to open get the
    // same text as the document route gives when nothing was logged.
    switch (failure.error) {
    case DecodeError::CannotOpen:
    case DecodeError::Folder:
    case DecodeError::NotRegularFile: return notOpened(path);
    default: return ReadFailureReason(failure);
    }
}

// The document's surroundings, keeping only the messages.
class MessageLog final : public SilentPlatform {
public:
    // Both kinds of message share one list in order of arrival, so the front is the first thing
    // the user would have seen.
    std::vector<std::string> messages;

    void messageBox(const std::string& text) override { messages.push_back(text); }
    void reportFileError(const std::string& text) override { messages.push_back(text); }
};

// Takes blue from the low byte, then green, then red, and drops the top byte: 0x00112233 becomes
// 33 22 11.
std::vector<uint8_t> bgrOf(const RasterTarget& raster)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(raster.pixels().size() * 3);
    for (uint32_t pixel : raster.pixels()) {
        bytes.push_back(static_cast<uint8_t>(pixel));
        bytes.push_back(static_cast<uint8_t>(pixel >> 8));
        bytes.push_back(static_cast<uint8_t>(pixel >> 16));
    }
    return bytes;
}

// Both pictures, rendered row by row into whole-picture buffers.
class PictureCollector final : public PassObserver {
public:
    PathOutcome& outcome;
    explicit PictureCollector(PathOutcome& o) : outcome(o) {}

    void onStart(int32_t mapWidth, int32_t mapHeight, int) override
    {
        // Widened before multiplying: a map of 50000 x 50000 needs 7,500,000,000 bytes, more than
        // 32 bits hold.
        const auto bytes = static_cast<std::size_t>(int64_t{mapWidth} * mapHeight * 3);
        // Both buffers get their full size here because onBlock writes straight to row offsets and
        // does not grow them.
        outcome.mapPicture.assign(bytes, 0);
        outcome.maskedPicture.assign(bytes, 0);
    }
    void onBlock(const RowBlock& block, int) override
    {
        const int64_t rowBytes = int64_t{block.mapWidth} * 3;
        for (int64_t i = 0; i < block.count; ++i) {
            // y0 is the block's first row within the whole map. With a map 4 wide, y0 = 2 and i =
            // 1, the row starts at byte 3 * 12 = 36.
            const int64_t at = (block.y0 + i) * rowBytes;
            RenderMapRowBgr(block.map.row(i), block.mapWidth, outcome.mapPicture.data() + at);
            // The map is indexed by row within the block, the first picture by row within the
            // whole map.
            RenderMaskedRowBgr(block.map.row(i), block.firstRow(block.y0 + i), block.mapWidth,
                               outcome.maskedPicture.data() + at);
        }
    }
};

} // namespace

PathOutcome CompareThroughDocument(const std::string& first, const std::string& second,
                                   const CompareSettings& settings)
{
    // State left by an earlier comparison in this process must go before the document is made; the
    // thresholds are set after the reset so that it cannot undo them.
    ResetImageStoreForTest();
    ClearSnapshot();
    MessageLog log;
    COrtlanDoc doc(log);
    ImageStore.luminanceThreshold = settings.luminance;
    ImageStore.rangeThreshold = settings.range;
    PathOutcome outcome;
    for (int slot : {SLOT_FIRST, SLOT_SECOND}) {
        const std::string& path = slot == SLOT_FIRST ? first : second;
        if (doc.LoadBmpFile(slot, path) != 1) {
            // Only the first message counts, and a load that fails without one still needs a
            // non-empty failure, since empty means compared.
            outcome.failure = log.messages.empty() ? notOpened(path) : log.messages.front();
            return outcome;
        }
    }
    // The method is looked at after loading, so an unreadable file is reported ahead of a method
    // the window lacks.
    switch (settings.method) {
    case CompareMethod::Exact: doc.OnCompareSimple(); break;
    case CompareMethod::Tolerant: doc.OnCompareFuzzy1(); break;
    case CompareMethod::Neighbourhood: doc.OnCompareFuzzy2(); break;
    case CompareMethod::Perceptual: // the window offers only the three methods above
        outcome.failure = "the window has no perceptual method";
        return outcome;
    }
    if (doc.m_bCompared != 1) {
        // Lack of memory is the answer left over when neither picture is empty. The loop visits
        // the second slot first so that the first slot's text wins when both are empty.
        outcome.failure = kNoMapMemory;
        for (int slot : {SLOT_SECOND, SLOT_FIRST})
            if (ImageStore.width[slot] == 0 || ImageStore.height[slot] == 0)
                outcome.failure = noRowsOrColumns(slot);
        return outcome;
    }
    outcome.mapWidth = ImageStore.width[SLOT_MAP];
    outcome.mapHeight = ImageStore.height[SLOT_MAP];
    outcome.matched = ImageStore.matchCount;
    outcome.report = BuildResultReport(outcome.mapWidth, outcome.mapHeight, ImageStore.matchCount);
    RasterTarget map(outcome.mapWidth, outcome.mapHeight), masked(outcome.mapWidth, outcome.mapHeight);
    RenderComparisonMap(DisplaySnapshot.image(SLOT_MAP), map);
    RenderMaskedImage(DisplaySnapshot.image(SLOT_MAP), DisplaySnapshot.image(SLOT_FIRST), masked);
    outcome.mapPicture = bgrOf(map);
    outcome.maskedPicture = bgrOf(masked);
    return outcome;
}

PathOutcome CompareByStreaming(const std::string& first, const std::string& second, const CompareSettings& settings,
                               PassOptions tuning)
{
    PathOutcome outcome;
    std::vector<std::unique_ptr<RowSource>> sources;
    for (const std::string& path : {first, second}) {
        auto source = OpenPicture(path, SystemFileOpener());
        if (!source) {
            outcome.failure = failureText(path, source.error());
            return outcome;
        }
        sources.push_back(std::move(*source));
    }
    // Comes before the pass is given references to the two sources, as it works on the pointers
    // that own them.
    MatchPixelSizes(sources[0], sources[1]);
    tuning.settings = settings;
    PictureCollector pictures(outcome);
    const auto result = RunComparePass(*sources[0], *sources[1], tuning, {&pictures});
    if (!result) {
        const PassFailure& f = result.error();
        const std::string& path = f.image == 1 ? first : second;
        // The observer may already have filled part of the pictures. Starting afresh leaves only
        // the failure text, as on the document route; the observer's reference stays valid because
        // the object is assigned, not replaced.
        outcome = PathOutcome{};
        if (f.kind == PassFailure::Kind::NoRowsOrColumns)
            outcome.failure = noRowsOrColumns(f.image);
        else if (f.kind == PassFailure::Kind::NoMemory)
            outcome.failure = kNoMapMemory;
        else
            outcome.failure = failureText(path, f.read);
        return outcome;
    }
    outcome.mapWidth = result->mapWidth;
    outcome.mapHeight = result->mapHeight;
    outcome.matched = result->matched;
    outcome.report = BuildResultReport(result->mapWidth, result->mapHeight, result->matched);
    return outcome;
}

std::vector<PassOptions> PassTunings()
{
    PassOptions oneWorker;
    oneWorker.workers = 1;
    PassOptions oneRowBlocks;
    oneRowBlocks.workers = 3;
    // One byte is less than a row takes, which brings blocks down to a single row.
    oneRowBlocks.blockBytes = 1;
    PassOptions fewRowBlocks;
    fewRowBlocks.workers = 2;
    fewRowBlocks.blockBytes = 200;
    return {oneWorker, oneRowBlocks, fewRowBlocks, PassOptions{}};
}

// Leaves out the report and the pictures, so two unequal outcomes can have the same description.
std::string Describe(const PathOutcome& outcome)
{
    if (!outcome.failure.empty())
        return "failure: " + outcome.failure;
    return std::to_string(outcome.mapWidth) + "x" + std::to_string(outcome.mapHeight) + " matched " +
           std::to_string(outcome.matched);
}
