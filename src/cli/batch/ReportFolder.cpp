#include "batch/ReportFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "AtomicFile.h"
#include "TemporaryPaths.h"

namespace {

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool isEmptyFolder(const std::string& folder)
{
    DIR* d = ::opendir(folder.c_str());
    if (d == nullptr)
        return false;
    bool empty = true;
    while (const dirent* entry = ::readdir(d))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            empty = false;
            break;
        }
    ::closedir(d);
    return empty;
}

// The permissions a newly made folder gets: mkdtemp makes it private to the
// owner.
mode_t folderMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0777 & ~mask;
}

void removeTree(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// A temporary folder of an earlier run that can no longer finish it: older
// than this run, holding a marker whose lock nobody holds (the lock goes
// with its process). A marker that cannot be opened or locked says nothing,
// and the folder stays.
bool leftOver(const std::string& path, std::chrono::system_clock::time_point runStart)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    const auto changed = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(info.st_mtim.tv_sec) +
                                                                        std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
    if (changed >= runStart)
        return false;
    const int marker = ::open((path + "/" + kReportMarker).c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (marker < 0)
        return false;
    struct stat markerInfo {};
    const bool free = ::fstat(marker, &markerInfo) == 0 && S_ISREG(markerInfo.st_mode) &&
                      ::flock(marker, LOCK_EX | LOCK_NB) == 0;
    ::close(marker);
    return free;
}

// Removes the temporary folders that earlier runs with the same destination
// left behind.
void removeLeftOvers(const std::string& destination, std::chrono::system_clock::time_point runStart)
{
    const std::string folder = FolderOf(destination);
    const std::string prefix = std::string(".").append(NameOf(destination)).append(kTemporaryReportInfix);
    DIR* d = ::opendir(folder.c_str());
    if (d == nullptr)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(d)) {
        const std::string name = entry->d_name;
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
            names.push_back(name);
    }
    ::closedir(d);
    for (const std::string& name : names)
        if (leftOver(folder + "/" + name, runStart))
            removeTree(folder + "/" + name);
}

} // namespace

std::string ReplaceableAsReport(const std::string& folder)
{
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        return errno == ENOENT ? std::string() : "cannot write the report " + folder + ": " + std::strerror(errno);
    if (!S_ISDIR(info.st_mode))
        return "cannot write the report " + folder + ": it exists and is not a folder";
    struct stat marker {};
    if (::lstat((folder + "/" + kReportMarker).c_str(), &marker) == 0 || isEmptyFolder(folder))
        return {};
    return "cannot write the report " + folder +
           ": the folder exists and holds something other than an earlier report; it is left as it is";
}

ReportFolder::ReportFolder(std::string destination, std::chrono::system_clock::time_point runStart)
    : m_destination(withoutTrailingSlashes(std::move(destination)))
{
    m_error = ReplaceableAsReport(m_destination);
    if (!m_error.empty())
        return;
    removeLeftOvers(m_destination, runStart);
    std::string pattern = FolderOf(m_destination) + "/." + NameOf(m_destination) + kTemporaryReportInfix + "XXXXXX";
    {
        TemporaryPaths& temporaries = TemporaryPaths::Process();
        const auto held = temporaries.hold();
        if (::mkdtemp(pattern.data()) == nullptr) {
            m_error = "cannot write the report " + m_destination + ": cannot create a folder beside it: " +
                      std::strerror(errno);
            return;
        }
        temporaries.add(pattern, TemporaryPaths::Kind::Folder);
    }
    m_path = pattern;
    if (::chmod(m_path.c_str(), folderMode()) != 0 || ::mkdir((m_path + "/pairs").c_str(), 0777) != 0)
        m_error = "cannot write the report " + m_destination + ": " + std::strerror(errno);
    else
        m_error = writeMarker();
}

ReportFolder::~ReportFolder()
{
    if (m_marker >= 0)
        ::close(m_marker);
    if (m_path.empty() || m_committed)
        return;
    removeTree(m_path);
    TemporaryPaths& temporaries = TemporaryPaths::Process();
    const auto held = temporaries.hold();
    temporaries.forget(m_path);
}

// The marker, locked before it appears under its name, so that no later run
// ever finds it unlocked while this one lives.
std::string ReportFolder::writeMarker()
{
    std::string temporary = m_path + "/" + kReportMarker + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return CannotWriteText(m_path + "/" + kReportMarker, std::strerror(errno));
    m_marker = fd;
    static constexpr char kText[] = "ortlan-compare report\n";
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // A file system without locks leaves the folder to its age alone.
    ::flock(fd, LOCK_EX | LOCK_NB);
    if (::write(fd, kText, sizeof kText - 1) != static_cast<ssize_t>(sizeof kText - 1) ||
        ::fchmod(fd, 0666 & ~mask) != 0 || ::rename(temporary.c_str(), (m_path + "/" + kReportMarker).c_str()) != 0)
        return CannotWriteText(m_path + "/" + kReportMarker, std::strerror(errno));
    return {};
}

std::string ReportFolder::pairFolder(const std::string& name) const
{
    const std::string relative = "pairs/" + name;
    if (::mkdir((m_path + "/" + relative).c_str(), 0777) != 0 && errno != EEXIST)
        return {};
    return relative;
}

void ReportFolder::dropPairFolder(const std::string& relative) const
{
    removeTree(m_path + "/" + relative);
}

std::string ReportFolder::writeFile(const std::string& name, const std::string& text) const
{
    return WriteFileAtomically(m_path + "/" + name, text, false);
}

std::string ReportFolder::commit()
{
    if (!m_error.empty())
        return m_error;
    // Checked again: something may have appeared there since the start.
    if (std::string refusal = ReplaceableAsReport(m_destination); !refusal.empty())
        return refusal;
    TemporaryPaths& temporaries = TemporaryPaths::Process();
    std::string error;
    std::string old; // an earlier report, moved aside: removed last
    {
        // No interruption between the renames: the report is in place, or
        // the earlier one is.
        const auto held = temporaries.hold();
        error = putInPlace();
        if (error.empty()) {
            m_committed = true;
            temporaries.forget(m_path);
            old = m_path + ".old";
            if (::access(old.c_str(), F_OK) == 0)
                temporaries.add(old, TemporaryPaths::Kind::Folder);
            else if (::access(m_path.c_str(), F_OK) == 0) // exchanged: the earlier report has its name
                temporaries.add(old = m_path, TemporaryPaths::Kind::Folder);
            else
                old.clear();
        }
    }
    if (!old.empty()) {
        removeTree(old);
        const auto held = temporaries.hold();
        temporaries.forget(old);
    }
    return error;
}

std::string ReportFolder::putInPlace()
{
    // An earlier report changes places with the new one in one step.
    if (::renameat2(AT_FDCWD, m_path.c_str(), AT_FDCWD, m_destination.c_str(), RENAME_EXCHANGE) == 0)
        return {};
    if (errno != ENOENT && errno != EINVAL && errno != ENOSYS)
        return "cannot put the report in place at " + m_destination + ": " + std::strerror(errno);
    // Nothing there yet, or a file system that cannot exchange: the earlier
    // report steps aside first.
    std::string aside;
    if (errno != ENOENT) {
        aside = m_path + ".old";
        if (::rename(m_destination.c_str(), aside.c_str()) != 0)
            return "cannot put the report in place at " + m_destination + ": " + std::strerror(errno);
    }
    if (::rename(m_path.c_str(), m_destination.c_str()) != 0) {
        const int e = errno;
        if (!aside.empty())
            ::rename(aside.c_str(), m_destination.c_str());
        return "cannot put the report in place at " + m_destination + ": " + std::strerror(e);
    }
    return {};
}

std::string CopyFile(const std::string& from, const std::string& to)
{
    std::error_code error;
    if (!std::filesystem::copy_file(from, to, std::filesystem::copy_options::none, error))
        return "cannot copy " + from + " to " + to + ": " + error.message();
    return {};
}

bool CopyFolderFiles(const std::string& from, const std::string& to)
{
    std::error_code error;
    std::filesystem::directory_iterator files(from, error);
    if (error)
        return false;
    for (const auto& file : files) {
        if (!file.is_regular_file(error) || error)
            continue;
        if (!CopyFile(file.path().string(), to + "/" + file.path().filename().string()).empty())
            return false;
    }
    return true;
}
