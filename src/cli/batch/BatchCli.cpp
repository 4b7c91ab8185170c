#include "batch/BatchCli.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "CliText.h"
#include "JsonReport.h"
#include "PairComparison.h"
#include "TemporaryFile.h"
#include "batch/BatchTree.h"
#include "batch/HtmlReport.h"
#include "batch/JUnitReport.h"
#include "batch/ReportFolder.h"
#include "batch/ReportPictures.h"
#include "batch/ResultLines.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int exitStatusOf(const std::vector<EntryResult>& results, bool troubleElsewhere)
{
    bool failing = false, error = troubleElsewhere;
    for (const EntryResult& e : results) {
        error = error || e.status == EntryStatus::Error;
        failing = failing || e.status != EntryStatus::Matched;
    }
    return error ? 2 : failing ? 1 : 0;
}

// "40 entries: 20 matched, 20 differ, 0 missing, 0 new, 0 errors"
std::string countsText(const std::vector<EntryResult>& results)
{
    std::map<EntryStatus, int64_t> counts;
    for (const EntryResult& e : results)
        ++counts[e.status];
    return std::to_string(results.size()) + (results.size() == 1 ? " entry: " : " entries: ") +
           std::to_string(counts[EntryStatus::Matched]) + " matched, " + std::to_string(counts[EntryStatus::Differ]) +
           " differ, " + std::to_string(counts[EntryStatus::Missing]) + " missing, " +
           std::to_string(counts[EntryStatus::New]) + " new, " + std::to_string(counts[EntryStatus::Error]) +
           (counts[EntryStatus::Error] == 1 ? " error" : " errors");
}

std::string settingsText(const CompareOptions& o)
{
    std::string text = std::string("method ") + MethodName(o.method);
    if (o.method != CompareMethod::Exact)
        text += ", luminance threshold " + std::to_string(o.luminance);
    if (o.method == CompareMethod::Neighbourhood)
        text += ", range " + std::to_string(o.range);
    if (o.ignorePath)
        text += ", ignore mask " + *o.ignorePath;
    if (o.maxUnmatched)
        text += ", at most " + std::to_string(*o.maxUnmatched) + " unmatched pixels";
    if (o.minRateHundredths) {
        char rate[32];
        std::snprintf(rate, sizeof rate, "%lld.%02lld", static_cast<long long>(*o.minRateHundredths / 100),
                      static_cast<long long>(*o.minRateHundredths % 100));
        text += ", a match rate of at least " + std::string(rate) + " %";
    }
    return text;
}

std::string randomNonce()
{
    std::random_device device;
    char text[33];
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", device(), device(), device(), device());
    return text;
}

// Runs `count` jobs on `workers` threads and hands their results to
// `deliver` on the calling thread in index order. A job runs only when it is
// at most `window` places ahead of the results delivered, so that results
// waiting for an earlier one stay few.
template <class Job, class Deliver>
void runInOrder(std::size_t count, int workers, Job job, Deliver deliver)
{
    const std::size_t window = static_cast<std::size_t>(workers) * 8 + 8;
    std::vector<std::unique_ptr<EntryResult>> slots(count);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0, delivered = 0;
    const auto work = [&] {
        for (;;) {
            std::size_t index = 0;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return next >= count || next < delivered + window; });
                if (next >= count)
                    return;
                index = next++;
            }
            auto result = std::make_unique<EntryResult>(job(index));
            {
                const std::lock_guard lock(mutex);
                slots[index] = std::move(result);
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < workers; ++i)
        threads.emplace_back(work);
    while (delivered < count) {
        std::unique_ptr<EntryResult> result;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return slots[delivered] != nullptr; });
            result = std::move(slots[delivered]);
        }
        deliver(delivered, std::move(*result));
        {
            const std::lock_guard lock(mutex);
            ++delivered;
        }
        changed.notify_all();
    }
    for (std::thread& thread : threads)
        thread.join();
}

// What a run writes besides standard output.
class Outputs {
public:
    Outputs(const CompareOptions& options, std::ostream& err) : m_options(options), m_err(err)
    {
        if (options.reportPath) {
            m_report = std::make_unique<ReportFolder>(*options.reportPath);
            if (!m_report->error().empty())
                fail(m_report->error());
            else
                m_lines.open(m_report->path() + "/" + kResultLines, std::ios::binary);
        }
    }

    bool failed() const { return m_failed; }
    ReportFolder* report() const { return m_report && m_report->error().empty() ? m_report.get() : nullptr; }

    void fail(const std::string& message)
    {
        m_err << cli::kProgramName << ": " << message << '\n';
        m_failed = true;
    }

    // A JSON line for the report's copy of the results.
    void line(const std::string& json)
    {
        if (m_lines.is_open())
            m_lines << json << '\n';
    }

    void finish(const std::vector<EntryResult>& results, const ReportHeading& heading, double seconds)
    {
        if (m_options.junitPath)
            if (std::string error = WriteJUnitReport(*m_options.junitPath, results, seconds); !error.empty())
                fail(error);
        if (ReportFolder* folder = report()) {
            m_lines.close();
            if (!m_lines)
                fail("cannot write " + folder->path() + "/" + kResultLines);
            else if (std::string error = folder->writeFile("index.html", BuildHtmlReport(results, heading, randomNonce()));
                     !error.empty())
                fail(error);
            else if (std::string e = folder->commit(); !e.empty())
                fail(e);
        }
    }

private:
    const CompareOptions& m_options;
    std::ostream& m_err;
    std::unique_ptr<ReportFolder> m_report;
    std::ofstream m_lines;
    bool m_failed = false;
};

class Batch {
public:
    Batch(const CompareOptions& options, std::ostream& out, std::ostream& err)
        : m_options(options), m_out(out), m_err(err)
    {
    }

    int run()
    {
        const Clock::time_point start = Clock::now();
        const BatchListing listing = ListPairs(m_options.first, m_options.second);
        if (!listing.failure.empty()) {
            m_err << cli::kProgramName << ": " << listing.failure << '\n';
            return 2;
        }
        std::vector<const BatchEntry*> mine;
        for (std::size_t i = 0; i < listing.entries.size(); ++i)
            if (static_cast<int>(i % static_cast<std::size_t>(m_options.shardCount)) == m_options.shardIndex - 1)
                mine.push_back(&listing.entries[i]);

        Outputs outputs(m_options, m_err);
        if (outputs.failed())
            return 2;
        m_report = outputs.report();
        std::vector<EntryResult> results;
        results.reserve(mine.size());
        const int jobs = m_options.jobs > 0 ? m_options.jobs
                                            : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        runInOrder(
            mine.size(), std::min<int>(jobs, static_cast<int>(std::max<std::size_t>(1, mine.size()))),
            [&](std::size_t i) { return process(*mine[i]); },
            [&](std::size_t, EntryResult result) {
                if (!m_options.quiet)
                    m_out << result.json << '\n';
                outputs.line(result.json);
                result.json.clear();
                results.push_back(std::move(result));
            });
        m_out.flush();
        const double seconds = secondsSince(start);
        std::string summary = countsText(results);
        if (m_options.shardCount > 1)
            summary += " (shard " + std::to_string(m_options.shardIndex) + "/" + std::to_string(m_options.shardCount) +
                       " of " + std::to_string(listing.entries.size()) + ")";
        char time[32];
        std::snprintf(time, sizeof time, "; %.2f s", seconds);
        m_err << cli::kProgramName << ": " << summary << "; " << listing.skipped << " other "
              << (listing.skipped == 1 ? "file" : "files") << " skipped" << time << '\n';
        ReportHeading heading{m_options.first + " (expected) against " + m_options.second + " (actual)" +
                                  (m_options.shardCount > 1 ? ", shard " + std::to_string(m_options.shardIndex) + "/" +
                                                                  std::to_string(m_options.shardCount)
                                                            : std::string()),
                              settingsText(m_options), listing.skipped};
        outputs.finish(results, heading, seconds);
        if (!m_out)
            outputs.fail("cannot write to standard output");
        return exitStatusOf(results, outputs.failed());
    }

private:
    EntryResult process(const BatchEntry& entry) const
    {
        const Clock::time_point start = Clock::now();
        EntryResult r;
        r.path = entry.path;
        const std::string expected = JoinPath(m_options.first, entry.path);
        const std::string actual = JoinPath(m_options.second, entry.path);
        switch (entry.kind) {
        case BatchEntry::Kind::Missing:
            r.status = EntryStatus::Missing;
            r.firstPath = expected;
            break;
        case BatchEntry::Kind::New:
            r.status = EntryStatus::New;
            r.secondPath = actual;
            break;
        case BatchEntry::Kind::Error:
            r.status = EntryStatus::Error;
            r.message = entry.message;
            break;
        case BatchEntry::Kind::Pair:
            r.firstPath = expected;
            r.secondPath = actual;
            comparePair(r);
            break;
        }
        r.seconds = secondsSince(start);
        if (r.json.empty())
            r.json = LoneResultLine(r);
        return r;
    }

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
        std::string folder;
        run.observersFor = [&](const PairOutcome& opened) -> std::vector<PassObserver*> {
            if (m_report == nullptr || opened.sameFiles)
                return {};
            folder = m_report->pairFolder(PictureFolderName(r.path));
            if (folder.empty())
                return {};
            pictures = std::make_unique<ReportPictures>(m_report->path() + "/" + folder,
                                                        FullSizeName("first", r.firstPath), opened.first.width,
                                                        opened.first.height, m_options.method == CompareMethod::Exact);
            return {pictures.get()};
        };
        const PairOutcome outcome = ComparePair(m_options, r.firstPath, r.secondPath, run);
        const bool differ = outcome.compared() && !PairPasses(m_options, outcome.result);
        if (m_report != nullptr && !differ && !folder.empty()) {
            pictures.reset(); // removes its unfinished files
            m_report->dropPairFolder(folder);
        }
        if (!outcome.compared()) {
            r.status = EntryStatus::Error;
            r.message = outcome.failure;
            return;
        }
        r.status = differ ? EntryStatus::Differ : EntryStatus::Matched;
        r.mapWidth = outcome.result.mapWidth;
        r.mapHeight = outcome.result.mapHeight;
        r.total = outcome.result.total();
        r.unmatched = outcome.unmatched();
        r.matchRate = JsonMatchRate(outcome.result.matched, r.total);
        if (differ && m_report != nullptr)
            keepPictures(r, folder, pictures.get());
        r.json = PairResultLine(r, FactsOf(m_options, outcome));
    }

    // The pictures the pass made, finished, and the pair's two files copied
    // beside them.
    void keepPictures(EntryResult& r, const std::string& folder, ReportPictures* pictures) const
    {
        std::string error = folder.empty() ? "cannot create their folder" : std::string();
        if (error.empty())
            error = pictures->finish();
        const std::string where = m_report->path() + "/" + folder;
        if (error.empty())
            error = CopyFile(r.firstPath, where + "/" + FullSizeName("first", r.firstPath));
        if (error.empty())
            error = CopyFile(r.secondPath, where + "/" + FullSizeName("second", r.secondPath));
        if (error.empty())
            r.pictures = folder;
        else
            r.message = "the pictures could not be made: " + error;
    }

    const CompareOptions& m_options;
    std::ostream& m_out;
    std::ostream& m_err;
    ReportFolder* m_report = nullptr;
};

} // namespace

int RunBatch(const CompareOptions& options, std::ostream& out, std::ostream& err)
{
    return Batch(options, out, err).run();
}

int RunMerge(const CompareOptions& options, std::ostream& out, std::ostream& err)
{
    const Clock::time_point start = Clock::now();
    Outputs outputs(options, err);
    if (outputs.failed())
        return 2;
    MergedResults merged = ReadShardResults(options.shards);
    for (const std::string& problem : merged.problems)
        outputs.fail(problem);
    for (EntryResult& r : merged.results) {
        if (!options.quiet)
            out << r.json << '\n';
        outputs.line(r.json);
        r.json.clear();
        // The pictures go along, under the same name.
        if (!r.pictures.empty()) {
            ReportFolder* report = outputs.report();
            const std::string source = r.picturesSource;
            r.picturesSource.clear();
            if (report == nullptr)
                continue;
            if (report->pairFolder(NameOf(r.pictures)).empty() || !CopyFolderFiles(source, report->path() + "/" + r.pictures)) {
                r.message = "the pictures could not be copied from " + source;
                r.pictures.clear();
            }
        }
    }
    out.flush();
    err << cli::kProgramName << ": " << countsText(merged.results) << " from " << options.shards.size()
        << (options.shards.size() == 1 ? " shard" : " shards") << '\n';
    std::string origin = "merged from";
    for (const std::string& shard : options.shards)
        origin += " " + shard;
    outputs.finish(merged.results, ReportHeading{origin, merged.settings, -1}, secondsSince(start));
    if (!out)
        outputs.fail("cannot write to standard output");
    return exitStatusOf(merged.results, outputs.failed());
}
