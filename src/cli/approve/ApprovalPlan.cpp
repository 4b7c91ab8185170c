/*
 * Turns the recorded results of a run into a list of file changes, or into reasons to refuse,
 * without changing anything on disk. The Planner first checks that the results belong to the given
 * folders and stops there if they do not. Each differing, new or missing entry then passes the
 * --only and --approve-missing filters, the path checks, the test for work already done and the
 * digest checks, in that order. The checking helpers share a convention: an empty string means no
 * objection, other text is the reason.
 */
#include "approve/ApprovalPlan.h"

#include <fnmatch.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "batch/RunFolders.h"
#include "batch/BatchTree.h"

namespace {

// The path with every symbolic link resolved, or nothing when some part of
// it does not exist.
std::optional<std::string> resolved(const std::string& path)
{
    // With a null buffer realpath allocates the result, which has to be freed here. On failure
    // errno is left as it was set, for the message in leavesFolder.
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return std::nullopt;
    std::string text = real;
    std::free(real);
    return text;
}

// Compares text only, so both paths must be resolved already. The character after the prefix has
// to be a slash: /a/b/c is within /a/b, but /a/bc is not. The root folder ends in its own slash
// and needs no such test.
bool isWithin(const std::string& path, const std::string& folder)
{
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              (folder == "/" || path[folder.size()] == '/'));
}

// Why the relative `path` is not a plain path down a tree, or empty.
std::string notDownTheTree(const std::string& path)
{
    if (path.empty())
        return "the path is empty";
    if (path[0] == '/')
        return "it is an absolute path";
    if (path.find('\0') != std::string::npos)
        return "the path holds a NUL character";
    // The bound is inclusive so that a trailing slash is noticed: for "a/", of size 2, the second
    // round starts at 2, finds an empty part and refuses the path.
    for (std::size_t at = 0; at <= path.size();) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        const std::string part = path.substr(at, slash - at);
        if (part == "..")
            return "the path goes up with '..'";
        if (part.empty() || part == ".")
            return "the path has an empty or '.' part";
        at = slash + 1;
    }
    return {};
}

// Why writing or removing `relative` under `root` would reach outside it,
// through a symbolic link on the way or at the end, or empty.
std::string leavesFolder(const std::string& root, const std::string& relative)
{
    const std::optional<std::string> top = resolved(root);
    if (!top)
        return "cannot read the folder " + root + ": " + std::strerror(errno);
    // Looks at each step of the way in turn: for a/b.png first the folder a, then the file itself.
    std::string at = root;
    for (std::size_t start = 0; start < relative.size();) {
        const std::size_t slash = std::min(relative.find('/', start), relative.size());
        at = JoinPath(at, relative.substr(start, slash - start));
        start = slash + 1;
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0)
            return {}; // the rest is made as the file is written
        if (!S_ISLNK(info.st_mode))
            continue;
        // A link that resolves to nothing counts as leading out, since where it would end cannot
        // be checked. A link that stays within the folder is allowed, and the walk goes on beyond
        // it.
        const std::optional<std::string> target = resolved(at);
        if (!target || !isWithin(*target, *top))
            return "the symbolic link " + at + " leads out of " + root;
    }
    return {};
}

// Why the file at `path` is not the one the run recorded, or empty.
std::string changedSince(const std::string& path, const std::optional<FileDigest>& record)
{
    if (!record)
        return "the results hold no size and digest of " + path + " to check it against (run --batch again)";
    std::string error;
    const std::optional<FileDigest> now = DigestFile(path, error);
    if (!now)
        return "cannot read " + path + ": " + error;
    if (*now != *record)
        return path + " changed since the run";
    return {};
}

// Why `path` is there now when the run found nothing there, or empty.
std::string appearedSince(const std::string& path)
{
    struct stat info {};
    // lstat does not follow links, so even a dangling link counts as something being there.
    if (::lstat(path.c_str(), &info) == 0)
        return path + " appeared since the run";
    return {};
}

int32_t permissionsOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int32_t>(info.st_mode & 07777) : -1;
}

// Keeps references to the entries and options, which must outlive it. run() moves the plan out, so
// a Planner serves for one call.
class Planner {
public:
    Planner(const std::vector<EntryResult>& entries, const ApproveOptions& options)
        : m_entries(entries), m_options(options), m_patternUsed(options.choices.only.size(), false)
    {
    }

    ApprovalPlan run()
    {
        checkFolders();
        // Results of other folders would make every later check fail as well, so the folder
        // refusals stand alone.
        if (!m_plan.refusals.empty())
            return std::move(m_plan);
        for (const EntryResult& e : m_entries)
            if (e.status == EntryStatus::Differ || e.status == EntryStatus::New || e.status == EntryStatus::Missing)
                consider(e);
        // The flags are complete only after the loop above has seen every entry.
        for (std::size_t i = 0; i < m_patternUsed.size(); ++i)
            if (!m_patternUsed[i])
                m_plan.unusedPatterns.push_back(m_options.choices.only[i]);
        return std::move(m_plan);
    }

private:
    void refuse(const std::string& why) { m_plan.refusals.push_back(why); }

    // The results must be of the folders given: the same folders from here.
    void checkFolders()
    {
        std::string problem;
        const std::optional<RunFolders> run = FoldersOfRun(m_entries, problem);
        if (!run)
            return refuse("cannot approve: " + problem);
        // A recorded folder that is empty is not compared. Both sides are checked, so one call can
        // report two mismatches.
        const auto check = [&](const std::string& ran, const std::string& given, const char* side) {
            if (!ran.empty() && !SameFolder(ran, given))
                refuse("cannot approve: the results are of the " + std::string(side) + " folder " + ran + ", not " +
                       given);
        };
        check(run->expected, m_options.expected, "expected");
        check(run->actual, m_options.actual, "actual");
    }

    // Without patterns everything is selected. The loop goes on after a match because each
    // matching pattern has to be marked; otherwise a second pattern for the same entry would be
    // reported as selecting nothing.
    bool selected(const std::string& path)
    {
        const std::vector<std::string>& only = m_options.choices.only;
        bool any = only.empty();
        for (std::size_t i = 0; i < only.size(); ++i)
            if (PatternMatches(only[i], path))
                any = m_patternUsed[i] = true;
        return any;
    }

    void consider(const EntryResult& e)
    {
        // Selection comes first, so a missing entry that --only leaves out counts as not selected
        // and not as kept.
        if (!selected(e.path)) {
            ++m_plan.notSelected;
            return;
        }
        if (e.status == EntryStatus::Missing && !m_options.choices.approveMissing) {
            ++m_plan.missingKept;
            return;
        }
        Approval a;
        a.path = e.path;
        a.target = JoinPath(m_options.expected, e.path);
        a.source = JoinPath(m_options.actual, e.path);
        a.action = e.status == EntryStatus::Differ ? Approval::Action::Update
                   : e.status == EntryStatus::New  ? Approval::Action::Add
                                                   : Approval::Action::Remove;
        // copyOver compares the bytes it reads with this record, so a source that changes between
        // planning and copying is noticed.
        a.record = e.second.file;
        std::string why = notDownTheTree(e.path);
        if (why.empty())
            why = leavesFolder(m_options.expected, e.path);
        // Has to come before fileCheck: once an entry was approved, its target no longer has the
        // digest recorded for the expected file, and fileCheck would refuse the whole plan over
        // it.
        if (why.empty() && alreadyDone(a, e)) {
            ++m_plan.alreadyApproved;
            return;
        }
        if (why.empty())
            why = fileCheck(a, e);
        if (!why.empty())
            return refuse("cannot approve " + e.path + ": " + why);
        a.permissions = a.action == Approval::Action::Update ? permissionsOf(a.target) : -1;
        m_plan.approvals.push_back(std::move(a));
    }

    // Whether an earlier --approve took the entry already: the expected
    // file is the actual one the run compared, or is gone.
    static bool alreadyDone(const Approval& a, const EntryResult& e)
    {
        std::string ignored;
        if (a.action == Approval::Action::Remove)
            return appearedSince(a.source).empty() && appearedSince(a.target).empty();
        const std::optional<FileDigest> now = DigestFile(a.target, ignored);
        // Target and source must both still hold the digest of the run's actual file. If the
        // source has changed, the entry goes on to fileCheck and is refused there.
        return now && e.second.file && *now == *e.second.file && changedSince(a.source, e.second.file).empty();
    }

    // Each file the approval reads or replaces is the one the run compared,
    // and each file the run did not find is still not there.
    static std::string fileCheck(const Approval& a, const EntryResult& e)
    {
        // Each case gives only its first objection; the second file is not read when the first
        // check fails.
        switch (a.action) {
        case Approval::Action::Update: {
            std::string why = changedSince(a.target, e.first.file);
            return why.empty() ? changedSince(a.source, e.second.file) : why;
        }
        case Approval::Action::Add: {
            std::string why = appearedSince(a.target);
            return why.empty() ? changedSince(a.source, e.second.file) : why;
        }
        case Approval::Action::Remove: {
            std::string why = appearedSince(a.source);
            return why.empty() ? changedSince(a.target, e.first.file) : why;
        }
        }
        return {};
    }

    const std::vector<EntryResult>& m_entries;
    const ApproveOptions& m_options;
    // One flag for each --only pattern, in the order of choices.only.
    std::vector<bool> m_patternUsed;
    ApprovalPlan m_plan;
};

} // namespace

// Without flags, fnmatch lets * match slashes too, so *.png selects a/b.png, and a backslash takes
// the next character literally.
bool PatternMatches(const std::string& pattern, const std::string& path)
{
    return ::fnmatch(pattern.c_str(), path.c_str(), 0) == 0;
}

ApprovalPlan PlanApprovals(const std::vector<EntryResult>& entries, const ApproveOptions& options)
{
    return Planner(entries, options).run();
}
