/*
 * Carries out an approval, from the recorded results to the changed files, and gives the exit
 * status. Approver reads the results, has them planned and only then acts; problems in reading and
 * refusals in planning go to the error stream and end the run before any file is touched.
 * Approvals are performed in the plan's order until one fails, and those done before a failure
 * stay done. The summary is written in either case, from counts kept for each action.
 */
#include "approve/ApproveCli.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "AtomicFile.h"
#include "CliText.h"
#include "ExitStatus.h"
#include "approve/ApprovalPlan.h"
#include "batch/ResultLines.h"

namespace {

// What each action is called in the lines and the summary.
struct ActionWords {
    const char* done;    // "updated"
    const char* planned; // "would update"
};

ActionWords wordsOf(Approval::Action action)
{
    switch (action) {
    case Approval::Action::Update: return {"updated", "would update"};
    case Approval::Action::Add: return {"added", "would add"};
    case Approval::Action::Remove: return {"removed", "would remove"};
    }
    // Reached only for a value that is none of the enumerators.
    return {"", ""};
}

// A path on one line of a terminal: control characters as escapes.
std::string oneLine(const std::string& path)
{
    std::string text;
    // The cast keeps bytes from 0x80 up out of the control range where char is signed: 0xC3 is
    // tested as 195 and not as -61, so UTF-8 names pass through unchanged.
    for (const char c : path) {
        if (c == '\n')
            text += "\\n";
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            text += '?';
        else
            text += c;
    }
    return text;
}

// Makes the folders of `file` below `root` that do not exist yet.
std::string makeFolders(const std::string& root, const std::string& relative)
{
    std::string at = root;
    // Each slash ends the name of a folder; what follows the last one is the file and is not made
    // here. a/b/c.png makes a, then a/b, and a path without a slash makes nothing. The root itself
    // is expected to exist.
    for (std::size_t slash = relative.find('/'), start = 0; slash != std::string::npos;
         start = slash + 1, slash = relative.find('/', start)) {
        at += '/';
        at.append(relative, start, slash - start);
        // EEXIST is taken as done, since an earlier approval may have made the same folder.
        if (::mkdir(at.c_str(), 0777) != 0 && errno != EEXIST)
            return "cannot create the folder " + at + ": " + std::strerror(errno);
    }
    return {};
}

// Copies the source over the target through a temporary file, checking as
// it reads that the source is still the file the run compared.
std::string copyOver(const Approval& a, const std::string& root)
{
    if (std::string error = makeFolders(root, a.path); !error.empty())
        return error;
    const int fd = ::open(a.source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "cannot read " + a.source + ": " + std::strerror(errno);
    AtomicFile file(a.target);
    Sha256 sha;
    int64_t bytes = 0;
    std::vector<char> buffer(std::size_t{1} << 16);
    // A read of 0 is the end of the file. An interrupted read is tried again; any other error is
    // noted on the file and ends the loop.
    for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            file.fail("cannot read " + a.source + ": " + std::strerror(errno));
            break;
        }
        sha.add(buffer.data(), static_cast<std::size_t>(got));
        bytes += got;
        file.append(buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
    // Size and digest are those of the very bytes appended, not of a second read, so what is
    // checked is what would be put in place.
    if (!a.record || bytes != a.record->bytes || sha.hex() != a.record->sha256)
        file.fail(a.source + " changed while it was copied");
    // -1 means there are no permissions to keep, as for an added file.
    if (a.permissions >= 0)
        file.keepPermissions(static_cast<uint32_t>(a.permissions));
    // Nothing after the open returns earlier, so an error noted with fail() can reach the caller
    // only through this value.
    return file.commit(true);
}

std::string removeFile(const Approval& a)
{
    if (::unlink(a.target.c_str()) != 0)
        return "cannot remove " + a.target + ": " + std::strerror(errno);
    // Removing a name changes the folder that held it, so it is the folder that is synced, once
    // the unlink has succeeded.
    SyncFolder(FolderOf(a.target));
    return {};
}

// Meant for a single run: perform adds to the counts, summary reads them, and nothing resets them.
class Approver {
public:
    Approver(const ApproveOptions& options, std::ostream& out, std::ostream& err)
        : m_options(options), m_out(out), m_err(err)
    {
    }

    int run()
    {
        const ShardInput results = ReadRunResults(m_options.results);
        // All problems are said before the run is refused, so they can be dealt with in one go.
        // The refusals below are handled the same way.
        for (const std::string& problem : results.problems)
            say(problem);
        if (!results.problems.empty())
            return refused();
        const ApprovalPlan plan = PlanApprovals(results.entries, m_options);
        for (const std::string& refusal : plan.refusals)
            say(refusal);
        if (!plan.refusals.empty())
            return refused();
        // Only a notice: a pattern that selects nothing neither stops the run nor changes the exit
        // status.
        for (const std::string& pattern : plan.unusedPatterns)
            say("--only " + pattern + " selects no entry to approve");
        // The summary has to follow, as it reads the counts made here; after a failure it tells
        // how far the run got.
        const bool done = perform(plan.approvals);
        summary(plan);
        return done ? kExitAllMatched : kExitTrouble;
    }

private:
    void say(const std::string& text) { m_err << cli::kProgramName << ": " << text << '\n'; }

    int refused()
    {
        say("nothing was changed");
        return kExitTrouble;
    }

    // Each approval in turn, or until one fails.
    bool perform(const std::vector<Approval>& approvals)
    {
        for (const Approval& a : approvals) {
            const ActionWords words = wordsOf(a.action);
            // A dry run skips only the file work. It still counts and lists the entries, so it
            // shows the same ones a real run would take.
            if (!m_options.choices.dryRun) {
                const std::string error =
                    a.action == Approval::Action::Remove ? removeFile(a) : copyOver(a, m_options.expected);
                if (!error.empty()) {
                    say(error);
                    return false;
                }
            }
            // Indexed by the enumerator's value: Update 0, Add 1, Remove 2. A further action would
            // need a larger m_counts and changes to the sum and the loop in summary.
            ++m_counts[static_cast<std::size_t>(a.action)];
            if (!m_options.quiet)
                m_out << (m_options.choices.dryRun ? words.planned : words.done) << ' ' << oneLine(a.path) << '\n';
        }
        m_out.flush();
        return true;
    }

    // "approved 3 entries: 2 updated, 1 added, 0 removed; 1 missing entry
    // kept (--approve-missing removes it); 4 entries not selected by --only"
    void summary(const ApprovalPlan& plan)
    {
        const int64_t approved = m_counts[0] + m_counts[1] + m_counts[2];
        std::string text = std::string(m_options.choices.dryRun ? "would approve " : "approved ") +
                           std::to_string(approved) + (approved == 1 ? " entry: " : " entries: ");
        // Counts of zero are written as well, so the three actions are always named, in the order
        // of the enumerators.
        for (std::size_t i = 0; i < 3; ++i) {
            const ActionWords words = wordsOf(static_cast<Approval::Action>(i));
            text += (i == 0 ? "" : ", ") + std::to_string(m_counts[i]) + " " + words.done;
        }
        if (plan.missingKept > 0)
            text += "; " + std::to_string(plan.missingKept) +
                    (plan.missingKept == 1 ? " missing entry kept (--approve-missing removes it)"
                                           : " missing entries kept (--approve-missing removes them)");
        if (plan.alreadyApproved > 0)
            text += "; " + std::to_string(plan.alreadyApproved) + " already approved";
        if (plan.notSelected > 0)
            text += "; " + std::to_string(plan.notSelected) +
                    (plan.notSelected == 1 ? " entry" : " entries") + " not selected by --only";
        if (m_options.choices.dryRun)
            text += "; nothing was changed (--dry-run)";
        say(text);
    }

    const ApproveOptions& m_options;
    std::ostream& m_out;
    std::ostream& m_err;
    // Approvals performed so far, or listed in a dry run, indexed by Approval::Action.
    int64_t m_counts[3] = {};
};

} // namespace

int RunApprove(const ApproveOptions& options, std::ostream& out, std::ostream& err)
{
    return Approver(options, out, err).run();
}
