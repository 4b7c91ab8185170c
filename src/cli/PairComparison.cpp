/*
 * Runs one comparison from two paths to a PairOutcome and then judges or reports it. ComparePair
 * builds a Pair for the call; its open() prepares the pictures, the mask file and the ignore
 * regions in that order, and run() then gathers the observers and starts the pass. The first step
 * that fails records a PairFailure in the shared outcome and stops the rest. PairPasses and
 * FactsOf work on the finished outcome afterwards, without touching the files again.
 */
#include "PairComparison.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "io/BmpRowSource.h"
#include "io/RegionMask.h"
#include "report/ResultReport.h"
#include "io/PictureSource.h"

namespace {

// Files with the same bytes need only be decoded once. Only regular files
// up to kSameBytesLimit are looked at: reading two large files through to
// compare them would cost more than it saves.
constexpr int64_t kSameBytesLimit = int64_t{64} << 20;

// Any doubt counts as different: a file that cannot be opened or read, is not regular or is too
// large gives false, which only costs decoding the second picture as well.
bool sameBytes(const std::string& a, const std::string& b)
{
    const auto openRegular = [](const std::string& path, struct stat& info) {
        // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe; fstat
        // then turns away what is not a regular file.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
            ::close(fd);
            return -1;
        }
        return fd;
    };
    struct stat infoA {}, infoB {};
    const int fdA = openRegular(a, infoA);
    // The second file is not opened when the first has already ruled out a match.
    const int fdB = fdA < 0 ? -1 : openRegular(b, infoB);
    // Sizes are compared before anything is read, so files of different length cost no reading.
    // The limit itself, 67108864 bytes, is still looked at.
    bool same = fdA >= 0 && fdB >= 0 && infoA.st_size == infoB.st_size && infoA.st_size <= kSameBytesLimit;
    std::vector<char> bufferA(same ? 1 << 16 : 0), bufferB(bufferA.size());
    for (off_t at = 0; same && at < infoA.st_size;) {
        const ssize_t gotA = ::pread(fdA, bufferA.data(), bufferA.size(), at);
        const ssize_t gotB = ::pread(fdB, bufferB.data(), bufferB.size(), at);
        // A read of 0 bytes, as when a file shrinks meanwhile, also ends the loop; without that
        // test it would never advance. Reads of unequal length count as a difference.
        same = gotA > 0 && gotA == gotB && std::memcmp(bufferA.data(), bufferB.data(), static_cast<std::size_t>(gotA)) == 0;
        at += gotA;
    }
    for (const int fd : {fdA, fdB})
        if (fd >= 0)
            ::close(fd);
    return same;
}

// Holds the state of one comparison. The outcome is moved out when run() returns, so a Pair is
// good for one run; the options are held by reference and must outlive it.
class Pair {
public:
    Pair(const ComparisonOptions& options, const std::string& first, const std::string& second)
        : m_options(options)
    {
        m_outcome.first.path = first;
        m_outcome.second.path = second;
    }

    PairOutcome run(const PairRun& run)
    {
        if (!open())
            return std::move(m_outcome);
        PassOptions pass;
        pass.settings = m_options.settings;
        pass.workers = run.workers;
        // A copy, because the caller's PairRun is const and this run adds observers of its own.
        std::vector<PassObserver*> observers = run.observers;
        // Asked only after open() succeeded, so the callback can rely on the sizes and sameFiles.
        if (run.observersFor)
            for (PassObserver* more : run.observersFor(m_outcome))
                observers.push_back(more);
        // Declared outside the block because the pass uses it through a plain pointer and its
        // result is read afterwards.
        std::unique_ptr<PassAnalysis> analysis;
        if (run.analysis) {
            analysis = std::make_unique<PassAnalysis>(pass.settings, m_options.regions);
            observers.push_back(analysis.get());
        }
        // With equal files the first source stands in for both sides.
        RowSource& second = m_second ? *m_second : *m_first;
        const auto result = RunComparePass(*m_first, second, pass, observers, mask());
        if (!result) {
            m_outcome.failure = explain(result.error(), second);
            return std::move(m_outcome);
        }
        m_outcome.result = *result;
        // Read only after a pass that succeeded; on a failure the outcome keeps its default
        // analysis.
        if (analysis)
            m_outcome.analysis = analysis->result();
        return std::move(m_outcome);
    }

private:
    // Both files, or one of two with the same bytes, then the mask.
    bool open()
    {
        m_first = openPicture(m_outcome.first.path, m_outcome.failure);
        if (!m_first)
            return false;
        // Checked only once the first picture has opened, so a first file that is no picture is
        // reported as such before the second is looked at.
        m_outcome.sameFiles = sameBytes(m_outcome.first.path, m_outcome.second.path);
        if (!m_outcome.sameFiles) {
            m_second = openPicture(m_outcome.second.path, m_outcome.failure);
            if (!m_second)
                return false;
            MatchPixelSizes(m_first, m_second);
        }
        const RowSource& second = m_second ? *m_second : *m_first;
        // Read after MatchPixelSizes has had both sources, so this describes the pixels the pass
        // is given.
        m_outcome.hasAlpha = m_first->bytesPerPixel() == 4;
        m_outcome.first.width = m_first->width();
        m_outcome.first.height = m_first->height();
        m_outcome.second.width = second.width();
        m_outcome.second.height = second.height();
        // The mask file comes before the regions, which are laid over it and need it in place.
        if (m_options.ignorePath && !openMask(*m_options.ignorePath))
            return false;
        return m_options.ignoreRegions.empty() || placeRegions();
    }

    // The compared area is the overlap of the two pictures: 1024x768 against 1024x800 gives
    // 1024x768.
    int32_t areaWidth() const { return std::min(m_outcome.first.width, m_outcome.second.width); }
    int32_t areaHeight() const { return std::min(m_outcome.first.height, m_outcome.second.height); }

    // The ignore regions over the mask file, if any, once each is known to
    // lie inside the compared area.
    bool placeRegions()
    {
        std::vector<RegionMask::Rectangle> rectangles;
        for (const IgnoreRegion& r : m_options.ignoreRegions) {
            // The sums are made in 64 bits so that large values cannot wrap past the test.
            // Touching the edge is allowed: in a width of 1024, x 1000 with width 24 fits and
            // width 25 does not.
            if (int64_t{r.x} + r.width > areaWidth() || int64_t{r.y} + r.height > areaHeight()) {
                PairFailure f;
                f.kind = PairFailure::Kind::RegionOutside;
                f.region = r;
                f.areaWidth = areaWidth();
                f.areaHeight = areaHeight();
                m_outcome.failure = f;
                return false;
            }
            rectangles.push_back(RegionMask::Rectangle{r.x, r.y, r.width, r.height});
        }
        // Takes the address of the mask inside m_mask, so m_mask must not be replaced or moved
        // after this.
        m_regions.emplace(m_mask ? &*m_mask : nullptr, areaWidth(), areaHeight(), std::move(rectangles));
        return true;
    }

    // What leaves pixels out: the regions (over the mask file), the mask
    // file, or nothing.
    RowSource* mask()
    {
        // Regions come first because they already include the mask file; returning m_mask here
        // would drop them.
        if (m_regions)
            return &*m_regions;
        return m_mask ? &*m_mask : nullptr;
    }

    // The file opened, or null with `failure` saying why.
    static std::unique_ptr<RowSource> openPicture(const std::string& path, std::optional<PairFailure>& failure)
    {
        auto source = OpenPicture(path, SystemFileOpener());
        if (source)
            return std::move(*source);
        failure = FailureOfPicture(path, source.error());
        return nullptr;
    }

    // Leaves m_mask empty on failure, with the reason in the outcome.
    bool openMask(const std::string& path)
    {
        auto mask = OpenIgnoreMask(path);
        if (!mask) {
            m_outcome.failure = mask.error();
            return false;
        }
        m_mask = std::move(*mask);
        return true;
    }

    PairFailure explain(const PassFailure& failure, const RowSource& second) const
    {
        // Only a mask file can fail to be read or be too small; the regions
        // alone are made to the area's size.
        const std::string& path = failure.image == 1   ? m_outcome.first.path
                                  : failure.image == 2 ? m_outcome.second.path
                                                       : m_options.ignorePath.value_or("--ignore-region");
        // A failure of the mask has no picture to describe it, hence the null.
        const RowSource* image = failure.image == 1 ? m_first.get() : failure.image == 2 ? &second : nullptr;
        PairFailure f = FailureOfPass(path, failure, image);
        if (f.kind == PairFailure::Kind::MaskTooSmall) {
            // m_mask is dereferenced unchecked, which relies on this kind arising only with a mask
            // file.
            f.width = m_mask->width();
            f.height = m_mask->height();
            f.areaWidth = areaWidth();
            f.areaHeight = areaHeight();
        }
        return f;
    }

    const ComparisonOptions& m_options;
    PairOutcome m_outcome;
    std::unique_ptr<RowSource> m_first;
    std::unique_ptr<RowSource> m_second; // null when the two files have the same bytes
    // Declared before m_regions, so it is destroyed after the object that may point to it.
    std::optional<BmpRowSource> m_mask;
    std::optional<RegionMask> m_regions; // over m_mask when there is one
};

} // namespace

Expected<BmpRowSource, PairFailure> OpenIgnoreMask(const std::string& path)
{
    auto mask = BmpRowSource::Open(path, SystemFileOpener());
    if (!mask)
        return Fail(FailureOfRead(path, mask.error()));
    // Opening can succeed on a file whose rows are incomplete, so the length is compared here:
    // 1000 bytes with pixels ending at 1200 is refused, while extra bytes after the pixels are
    // accepted.
    if (mask->fileLength() < mask->pixelsEnd()) {
        PairFailure f;
        f.kind = PairFailure::Kind::MaskCutShort;
        f.path = path;
        f.pixelsEnd = mask->pixelsEnd();
        f.fileLength = mask->fileLength();
        return Fail(f);
    }
    return std::move(*mask);
}

PairOutcome ComparePair(const ComparisonOptions& options, const std::string& first, const std::string& second,
                        const PairRun& run)
{
    // The temporary Pair lives until run() has returned, and the outcome has been moved out by
    // then.
    return Pair(options, first, second).run(run);
}

// Does not look at outcome.failure, so callers must check compared() first.
bool PairPasses(const ComparisonOptions& options, const PairOutcome& outcome)
{
    if (outcome.sizesDiffer() && !options.allowSizeChange)
        return false;
    const PassResult& result = outcome.result;
    const int64_t unmatched = result.total() - result.matched;
    // Either limit replaces the demand for a full match; with neither, one unmatched pixel fails
    // the pair.
    if (!options.maxUnmatched && !options.minRateHundredths)
        return unmatched == 0;
    bool within = !options.maxUnmatched || unmatched <= *options.maxUnmatched;
    // Both limits must hold. With 9990 of 10000 matched, a maximum of 10 unmatched is met, but a
    // minimum rate of 9995, meaning 99.95 percent, is not.
    if (options.minRateHundredths)
        within = within && MatchRateHundredths(result.matched, result.total()) >= *options.minRateHundredths;
    return within;
}

std::string SizesDifferText(int32_t firstWidth, int32_t firstHeight, int32_t secondWidth, int32_t secondHeight)
{
    return "sizes differ: " + std::to_string(firstWidth) + "x" + std::to_string(firstHeight) + " against " +
           std::to_string(secondWidth) + "x" + std::to_string(secondHeight);
}

ComparisonFacts FactsOf(const ComparisonOptions& options, const PairOutcome& outcome)
{
    ComparisonFacts facts;
    facts.first = outcome.first;
    facts.second = outcome.second;
    // The map's size comes from the pass, not from either picture, whose sizes may differ.
    facts.mapWidth = outcome.result.mapWidth;
    facts.mapHeight = outcome.result.mapHeight;
    facts.matched = outcome.result.matched;
    facts.ignored = outcome.result.ignored;
    facts.method = options.settings.method;
    facts.luminance = options.settings.luminance;
    facts.range = options.settings.range;
    // Holds only defaults unless PairRun::analysis was set, so a schema 2 report needs that flag
    // on the run.
    facts.analysis = outcome.analysis;
    return facts;
}
