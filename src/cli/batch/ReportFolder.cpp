#include "batch/ReportFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "AtomicFile.h"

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

ReportFolder::ReportFolder(std::string destination) : m_destination(withoutTrailingSlashes(std::move(destination)))
{
    m_error = ReplaceableAsReport(m_destination);
    if (!m_error.empty())
        return;
    std::string pattern = FolderOf(m_destination) + "/." + NameOf(m_destination) + ".XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        m_error = "cannot write the report " + m_destination + ": cannot create a folder beside it: " +
                  std::strerror(errno);
        return;
    }
    m_path = pattern;
    if (::chmod(m_path.c_str(), folderMode()) != 0 || ::mkdir((m_path + "/pairs").c_str(), 0777) != 0)
        m_error = "cannot write the report " + m_destination + ": " + std::strerror(errno);
    else
        m_error = writeFile(kReportMarker, "ortlan-compare report\n");
}

ReportFolder::~ReportFolder()
{
    if (!m_path.empty() && !m_committed)
        removeTree(m_path);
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
    // An earlier report changes places with the new one in one step, then goes.
    if (::renameat2(AT_FDCWD, m_path.c_str(), AT_FDCWD, m_destination.c_str(), RENAME_EXCHANGE) == 0) {
        removeTree(m_path);
        m_committed = true;
        return {};
    }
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
    if (!aside.empty())
        removeTree(aside);
    m_committed = true;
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
