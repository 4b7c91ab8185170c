/*
 * Compares two folders of pictures entry by entry, or merges the results of several such runs, and
 * writes both through the same Outputs object. A batch lists the entries, takes its shard's share,
 * has them processed by workers and receives the results in order. A merge reads finished shards
 * instead. Either way each result's JSON line goes to standard output and to the report's copy as
 * it comes, while the JUnit file and the report page wait for the full list. The exit status is
 * worked out last, because finishing the outputs can still fail.
 */
#include "batch/BatchCli.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>
#include <utility>

#include "AtomicFile.h"
#include "CliText.h"
#include "ExitStatus.h"
#include "JsonReport.h"
#include "PairComparison.h"
#include "Sha256.h"
#include "batch/BatchTree.h"
#include "batch/HtmlReport.h"
#include "batch/InOrderRunner.h"
#include "batch/JUnitReport.h"
#include "batch/LonePicture.h"
#include "batch/ReportFolder.h"
#include "batch/ReportPictures.h"
#include "batch/ResultLines.h"
#include "batch/RunFolders.h"
#include "batch/SettingsText.h"
#include "batch/ShardRecord.h"
#include "batch/ShardSet.h"
#include "batch/StatusCounts.h"

namespace {

using Clock = std::chrono::steady_clock;

// The clock is steady, so setting the system time during a run does not distort the durations.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Four draws of eight hexadecimal digits make 32 characters; the 33rd place is for the terminating
// NUL.
std::string randomNonce()
{
    std::random_device device;
    char text[33];
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", device(), device(), device(), device());
    return text;
}

// What a run writes besides standard output.
class Outputs {
public:
    // `runStart`: when the run began (wall-clock time, for the report's
    // folders left over from earlier runs).
    Outputs(const SuiteOutputs& options, std::chrono::system_clock::time_point runStart, std::ostream& err)
        : m_options(options), m_err(err)
    {
        if (options.reportPath) {
            // Opened before any work is done, so that a report path that cannot be used ends the
            // run at once and not after all the comparisons. The file for the lines is made only
            // in a folder that is good.
            m_report = std::make_unique<ReportFolder>(*options.reportPath, runStart);
            if (!m_report->error().empty())
                fail(m_report->error());
            else
                m_lines = std::make_unique<AtomicFile>(m_report->path() + "/" + kResultLines);
        }
    }

    bool failed() const { return m_failed; }
    // Null without a report and also when its folder failed, so callers need only this one test.
    ReportFolder* report() const { return m_report && m_report->error().empty() ? m_report.get() : nullptr; }

    // Says the message and remembers the failure, but stops nothing; the caller reads failed()
    // when it matters.
    void fail(const std::string& message)
    {
        m_err << cli::kProgramName << ": " << message << '\n';
        m_failed = true;
    }

    // A JSON line for the report's copy of the results.
    void line(const std::string& json)
    {
        if (!m_lines)
            return;
        // Lines are gathered and written in larger pieces. finish() writes the rest, so a report
        // is complete only after that call.
        m_pending += json;
        m_pending += '\n';
        if (m_pending.size() >= kPendingBytes)
            writePending();
    }

    void finish(const std::vector<EntryResult>& results, const ReportHeading& heading, double seconds)
    {
        // Independent of the report: a JUnit file that cannot be written is noted, and the report
        // is still finished.
        if (m_options.junitPath)
            if (std::string error = WriteJUnitReport(*m_options.junitPath, results, seconds); !error.empty())
                fail(error);
        if (ReportFolder* folder = report()) {
            // The last lines are still held in memory and must be in the file before it is
            // committed.
            writePending();
            // The order matters: first the result lines, then the page, and the folder's own
            // commit only when both went well. An error on the way leaves the folder uncommitted.
            if (std::string error = m_lines->commit(false); !error.empty())
                fail(error);
            else if (std::string e = folder->writeFile("index.html", BuildHtmlReport(results, heading, randomNonce()));
                     !e.empty())
                fail(e);
            else if (std::string e2 = folder->commit(); !e2.empty())
                fail(e2);
        }
    }

private:
    // 64 << 10 is 65536 bytes. It is a threshold and not a limit, as the line that reaches it is
    // kept whole.
    static constexpr std::size_t kPendingBytes = std::size_t{64} << 10;

    void writePending()
    {
        m_lines->append(m_pending.data(), m_pending.size());
        m_pending.clear();
    }

    const SuiteOutputs& m_options;
    std::ostream& m_err;
    // Declared before m_lines and so destroyed after it: the open file goes before the folder that
    // holds it.
    std::unique_ptr<ReportFolder> m_report;
    std::unique_ptr<AtomicFile> m_lines; // the report's results.jsonl
    std::string m_pending;               // lines not yet written to it
    bool m_failed = false;
};

// "3 other files skipped"
std::string skippedText(int64_t skipped)
{
    return std::to_string(skipped) + " other " + (skipped == 1 ? "file" : "files") + " skipped";
}

// A merged entry's pictures, copied from its shard's report into the merged
// one under the same name; its line keeps "pictures" only when they are
// there.
void takePictures(EntryResult& r, ReportFolder* report)
{
    // The line and r.pictures have to agree, so the member is taken out here too.
    if (r.pictures.empty()) {
        r.json = WithoutMember(r.json, "pictures");
        return;
    }
    // Taken out of the entry, so the merged results do not keep the path into the shard's report.
    const std::string source = std::exchange(r.picturesSource, std::string());
    if (report != nullptr && !report->pairFolder(NameOf(r.pictures)).empty() &&
        CopyFolderFiles(source, report->path() + "/" + r.pictures))
        return;
    // Without a merged report, losing the pictures is expected and gets no message; with one, the
    // entry says why it has none. Its status stays the same either way.
    if (report != nullptr)
        r.message = "the pictures could not be copied from " + source;
    r.pictures.clear();
    r.json = WithoutMember(r.json, "pictures");
}

// "shard 2/4", when the run is one of several.
std::string shardText(const Shard& shard)
{
    return "shard " + std::to_string(shard.index) + "/" + std::to_string(shard.count);
}

// process() and the methods it calls are const, as several workers may be in them at once. What
// they share is the options and m_report, which is set before the workers start. The output
// streams are left to run() and the callback that receives the results.
class Batch {
public:
    Batch(const BatchOptions& options, std::ostream& out, std::ostream& err)
        : m_options(options), m_comparison(options.comparison), m_out(out), m_err(err)
    {
    }

    int run()
    {
        const Clock::time_point start = Clock::now();
        const auto runStart = std::chrono::system_clock::now();
        // A mask that cannot serve any pair is one mistake, said once, not
        // an error for every pair.
        if (m_comparison.ignorePath)
            if (const auto mask = OpenIgnoreMask(*m_comparison.ignorePath); !mask) {
                m_err << cli::kProgramName << ": " << PairFailureText(mask.error()) << '\n';
                return kExitTrouble;
            }
        const BatchListing listing = ListPairs(m_options.expected, m_options.actual);
        if (!listing.failure.empty()) {
            m_err << cli::kProgramName << ": " << listing.failure << '\n';
            return kExitTrouble;
        }
        const Shard& shard = m_options.shard;
        // Pointers into the listing, which stays unchanged until run() returns.
        std::vector<const BatchEntry*> mine;
        // The entries are dealt out in turn: shard 2 of 4 takes positions 1, 5, 9 and so on,
        // counted from 0. The shards fit together only if each run lists the same entries in the
        // same order. The count must be at least 1, as it is the divisor.
        for (std::size_t i = 0; i < listing.entries.size(); ++i)
            if (static_cast<int>(i % static_cast<std::size_t>(shard.count)) == shard.index - 1)
                mine.push_back(&listing.entries[i]);

        // Made only once the mask and the listing are known to be good, so a run that cannot start
        // leaves no report folder behind.
        Outputs outputs(m_options.outputs, runStart, m_err);
        if (outputs.failed())
            return kExitTrouble;
        m_report = outputs.report();
        // The record comes before the results, on standard output and in the report. It depends on
        // given and not on the count, while the texts further down name the shard only when there
        // is more than one.
        if (shard.given) {
            const std::string record = recordLine(listing);
            if (!m_options.outputs.quiet)
                m_out << record << '\n';
            outputs.line(record);
        }
        std::vector<EntryResult> results;
        results.reserve(mine.size());
        // hardware_concurrency may return 0 when the number is not known, hence the floor of 1.
        const int jobs = m_options.jobs > 0 ? m_options.jobs
                                            : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        // No more workers than entries, but one even for an empty share. With 8 jobs and 3 entries
        // there are 3 workers, and the window below is 3 * 8 + 8 = 32.
        const int workers = std::min<int>(jobs, static_cast<int>(std::max<std::size_t>(1, mine.size())));
        // Results waiting for an earlier one stay few.
        const std::size_t window = static_cast<std::size_t>(workers) * 8 + 8;
        RunInOrder(
            mine.size(), workers, window, [&](std::size_t i) { return process(*mine[i]); },
            [&](std::size_t, EntryResult result) {
                if (!m_options.outputs.quiet)
                    m_out << result.json << '\n';
                outputs.line(result.json);
                // The line has been written by now. Dropping its text keeps the list small, since
                // the list stays in memory until the outputs are finished.
                result.json.clear();
                results.push_back(std::move(result));
            });
        m_out.flush();
        // Taken before the report page and the JUnit file are written, so their time is not
        // included; the summary and the outputs show the same figure.
        const double seconds = secondsSince(start);
        const StatusCounts counts(results);
        std::string summary = counts.text();
        if (shard.count > 1)
            summary += " (" + shardText(shard) + " of " + std::to_string(listing.entries.size()) + ")";
        char time[32];
        std::snprintf(time, sizeof time, "; %.2f s", seconds);
        m_err << cli::kProgramName << ": " << summary << "; " << skippedText(listing.skipped) << time << '\n';
        ReportHeading heading{m_options.expected + " (expected) against " + m_options.actual + " (actual)" +
                                  (shard.count > 1 ? ", " + shardText(shard) : std::string()),
                              SettingsText(SettingsOf(m_comparison)), listing.skipped,
                              m_options.outputs.reportPath.value_or(""), RunFolders{m_options.expected, m_options.actual}};
        // Must come before the exit status is worked out, since finishing can still set failed().
        outputs.finish(results, heading, seconds);
        // Standard output that failed is said once, by the caller.
        return counts.exitStatus(outputs.failed());
    }

private:
    // What this shard is, for --merge.
    std::string recordLine(const BatchListing& listing) const
    {
        // The paths of the whole listing and not just this shard's share, so shards of the same
        // folders record the same list.
        std::vector<std::string> paths;
        paths.reserve(listing.entries.size());
        for (const BatchEntry& entry : listing.entries)
            paths.push_back(entry.path);
        const std::string maskDigest = m_comparison.ignorePath ? FileSha256(*m_comparison.ignorePath) : std::string();
        return ShardRecordLine(m_options.shard, m_comparison, maskDigest, paths, listing.skipped);
    }

    // Runs on a worker for one entry. The kind found by the listing decides which sides are filled
    // in; only a pair is compared.
    EntryResult process(const BatchEntry& entry) const
    {
        const Clock::time_point start = Clock::now();
        EntryResult r;
        r.path = entry.path;
        const std::string expected = JoinPath(m_options.expected, entry.path);
        const std::string actual = JoinPath(m_options.actual, entry.path);
        switch (entry.kind) {
        case BatchEntry::Kind::Missing:
            r.status = EntryStatus::Missing;
            r.first.path = expected;
            keepLonePicture(r, "first", r.first);
            break;
        case BatchEntry::Kind::New:
            r.status = EntryStatus::New;
            r.second.path = actual;
            keepLonePicture(r, "second", r.second);
            break;
        case BatchEntry::Kind::Error:
            r.status = EntryStatus::Error;
            r.message = entry.message;
            break;
        case BatchEntry::Kind::Pair:
            r.first.path = expected;
            r.second.path = actual;
            comparePair(r);
            break;
        }
        r.seconds = secondsSince(start);
        // Only a pair that was really compared has its line by now. Missing and new entries,
        // listing errors and failed comparisons get theirs here, after the message and the time
        // are set.
        if (r.json.empty())
            r.json = LoneResultLine(r);
        return r;
    }

    // The file's size and digest, which --approve checks before it takes the
    // entry; none when the file cannot be read.
    static void record(ImageFacts& image)
    {
        std::string ignored;
        // A file that cannot be read is no error here: image.file stays empty, and changedSince
        // later refuses to approve the entry for want of a record.
        if (std::optional<FileDigest> digest = DigestFile(image.path, ignored))
            image.file = std::move(*digest);
    }

    // A missing or new entry's record, and its one picture in the report.
    void keepLonePicture(EntryResult& r, const char* which, ImageFacts& image) const
    {
        record(image);
        // Its size, with a report or without, so that the line is the same
        // either way (a merge of shards with reports gives the whole run's).
        if (m_report == nullptr) {
            ReadLonePictureSize(image);
            return;
        }
        const std::string folder = m_report->pairFolder(PictureFolderName(r.path));
        std::string error = folder.empty() ? "cannot create their folder" : std::string();
        if (error.empty())
            error = MakeLonePicture(m_report->path() + "/" + folder, which, image);
        if (error.empty()) {
            // Set only when the picture is complete, so a folder named in a result has its
            // picture.
            r.pictures = folder;
            return;
        }
        // A picture that fails does not turn the entry into an error. It stays missing or new,
        // carries a message, and the unfinished folder is dropped.
        r.message = "the picture could not be made: " + error;
        if (!folder.empty())
            m_report->dropPairFolder(folder);
    }

    // Whether a pair differs is known only at the end of the pass, but its pictures have to be
    // made during it. So the folder and the observer are set up once the files are open, and the
    // outcome then decides whether they are dropped or finished.
    void comparePair(EntryResult& r) const
    {
        PairRun run;
        run.analysis = true;
        run.workers = 1; // the pairs are the parallel work
        // A differing pair's pictures for the report are made as it is
        // compared. Two files with the same bytes cannot differ and get
        // none; the pictures of a pair that turns out to match after all are
        // dropped with their folder.
        std::unique_ptr<ReportPictures> pictures;
        // Like pictures, filled in by the lambda while ComparePair runs and read after it returns.
        // Empty afterwards means no folder was made, because none was wanted or because making it
        // failed.
        std::string folder;
        run.observersFor = [&](const PairOutcome& opened) -> std::vector<PassObserver*> {
            if (m_report == nullptr || opened.sameFiles)
                return {};
            folder = m_report->pairFolder(PictureFolderName(r.path));
            if (folder.empty())
                return {};
            pictures = std::make_unique<ReportPictures>(m_report->path() + "/" + folder,
                                                        FullSizeName("first", r.first.path), opened.first.width,
                                                        opened.first.height,
                                                        m_comparison.settings.method == CompareMethod::Exact);
            return {pictures.get()};
        };
        const PairOutcome outcome = ComparePair(m_comparison, r.first.path, r.second.path, run);
        // A pair that could not be compared does not count as differing, so its folder is dropped
        // as well.
        const bool differ = outcome.compared() && !PairPasses(m_comparison, outcome);
        if (m_report != nullptr && !differ && !folder.empty()) {
            pictures.reset(); // removes its unfinished files
            m_report->dropPairFolder(folder);
        }
        if (!outcome.compared()) {
            r.status = EntryStatus::Error;
            r.message = PairFailureText(*outcome.failure);
            return;
        }
        r.status = differ ? EntryStatus::Differ : EntryStatus::Matched;
        r.mapWidth = outcome.result.mapWidth;
        r.mapHeight = outcome.result.mapHeight;
        r.total = outcome.result.total();
        r.unmatched = outcome.unmatched();
        r.matchRate = JsonMatchRate(outcome.result.matched, r.total);
        r.regions = outcome.analysis.largestRegions;
        r.first = outcome.first;
        r.second = outcome.second;
        // Only differing pairs can be approved, so only they are read again for their digests.
        // This has to follow the assignments above, which replace r.first and r.second whole.
        if (differ) {
            record(r.first);
            record(r.second);
        }
        // Comes before the line is built, because it sets r.pictures or the message in r.
        if (differ && m_report != nullptr)
            keepPictures(r, folder, pictures.get(), focusOf(outcome.analysis));
        r.json = PairResultLine(r, FactsOf(m_comparison, outcome));
    }

    // Where a crop of the thumbnails centres: the largest region, or the
    // first unmatched pixel when the regions were not asked for.
    static std::pair<int64_t, int64_t> focusOf(const PassAnalysisResult& analysis)
    {
        if (!analysis.largestRegions.empty()) {
            // The front of the list is taken as the largest region. One that starts at x 10 and is
            // 5 wide gives 10 + 5 / 2 = 12. Widening to 64 bits before the sum keeps large
            // coordinates from overflowing a narrower type.
            const Region& largest = analysis.largestRegions.front();
            return {int64_t{largest.x} + largest.width / 2, int64_t{largest.y} + largest.height / 2};
        }
        return {analysis.firstUnmatchedX, analysis.firstUnmatchedY};
    }

    // The pictures the pass made, finished, and the pair's two files copied
    // beside them.
    void keepPictures(EntryResult& r, const std::string& folder, ReportPictures* pictures,
                      std::pair<int64_t, int64_t> focus) const
    {
        // Without a folder no ReportPictures was made and the pointer is null, so the error has to
        // be set before finish() is reached. Each later step runs only while there is no error,
        // and the first one is the one reported.
        std::string error = folder.empty() ? "cannot create their folder" : std::string();
        if (error.empty())
            error = pictures->finish(focus.first, focus.second);
        const std::string where = m_report->path() + "/" + folder;
        if (error.empty())
            error = CopyFile(r.first.path, where + "/" + FullSizeName("first", r.first.path));
        if (error.empty())
            error = CopyFile(r.second.path, where + "/" + FullSizeName("second", r.second.path));
        // The folder is named in the result only when the made pictures and both copies are in
        // place. Otherwise the entry still counts as differing and carries the reason.
        if (error.empty())
            r.pictures = folder;
        else
            r.message = "the pictures could not be made: " + error;
    }

    const BatchOptions& m_options;
    const ComparisonOptions& m_comparison;
    std::ostream& m_out;
    std::ostream& m_err;
    // Points into the Outputs object of run() and is null without a report, so it is of use only
    // while run() is working.
    ReportFolder* m_report = nullptr;
};

} // namespace

int RunBatch(const BatchOptions& options, std::ostream& out, std::ostream& err)
{
    return Batch(options, out, err).run();
}

// Compares nothing anew. The shards are read and checked together, and any problem ends the merge
// before a report folder is made.
int RunMerge(const MergeOptions& options, std::ostream& out, std::ostream& err)
{
    const Clock::time_point start = Clock::now();
    const auto runStart = std::chrono::system_clock::now();
    std::vector<ShardInput> shards;
    for (const std::string& shard : options.shards)
        shards.push_back(ReadShard(shard));
    MergedShards merged = MergeShards(std::move(shards));
    if (!merged.problems.empty()) {
        for (const std::string& problem : merged.problems)
            err << cli::kProgramName << ": cannot merge: " << problem << '\n';
        return kExitTrouble;
    }
    Outputs outputs(options.outputs, runStart, err);
    if (outputs.failed())
        return kExitTrouble;
    for (EntryResult& r : merged.results) {
        // Has to come before the line is printed, as it may take the "pictures" member out of it.
        takePictures(r, outputs.report());
        if (!options.outputs.quiet)
            out << r.json << '\n';
        outputs.line(r.json);
        r.json.clear();
    }
    out.flush();
    const StatusCounts counts(merged.results);
    err << cli::kProgramName << ": " << counts.text() << "; " << skippedText(merged.skipped) << "; merged from "
        << options.shards.size() << (options.shards.size() == 1 ? " shard" : " shards") << '\n';
    std::string origin = "merged from";
    for (const std::string& shard : options.shards)
        origin += " " + shard;
    std::string unknown;
    // The folders are optional here: when the results do not yield them, the heading gets empty
    // ones and the reason is ignored, whereas an approval refuses.
    const RunFolders folders = FoldersOfRun(merged.results, unknown).value_or(RunFolders{});
    // The time passed on is that of the merge itself and not the sum of the shards' runs.
    outputs.finish(merged.results,
                   ReportHeading{origin, merged.settings, merged.skipped, options.outputs.reportPath.value_or(""), folders},
                   secondsSince(start));
    return counts.exitStatus(outputs.failed());
}
