/*
 * Works out the two compared folders from the entries alone, by cutting each entry's relative path
 * off the end of its files' paths. The first file named on a side sets that side's folder, and
 * later ones must give the same text; the first mismatch ends the walk with its reason in
 * `problem`. Whether two spellings are one folder on disk is a separate question, which SameFolder
 * puts to the file system.
 */
#include "batch/RunFolders.h"

#include <sys/stat.h>

namespace {

// The folder that `file`, the file of the entry at `relative`, lies in;
// nothing when it does not end in that path.
std::optional<std::string> folderOf(const std::string& file, const std::string& relative)
{
    // For the entry "a/b.png", "out/a/b.png" passes and "xa/b.png" does not, as 'x' is no '/'. The
    // size test comes first so that the index below cannot wrap.
    if (file.size() <= relative.size() || file.compare(file.size() - relative.size(), relative.size(), relative) != 0 ||
        file[file.size() - relative.size() - 1] != '/')
        return std::nullopt;
    std::string folder = file.substr(0, file.size() - relative.size());
    // A lone "/" stays, as it is the root folder.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// Takes `file`'s folder as the side's folder, or says why it cannot.
bool agree(std::string& side, const std::string& file, const std::string& relative, const char* noun,
           std::string& problem)
{
    if (file.empty())
        return true;
    const std::optional<std::string> folder = folderOf(file, relative);
    if (!folder) {
        problem = "the results name the file " + file + " for the entry " + relative;
        return false;
    }
    if (side.empty())
        side = *folder;
    if (side == *folder)
        return true;
    problem = std::string("the results are of more than one ") + noun + " folder: " + side + " and " + *folder;
    return false;
}

} // namespace

std::optional<RunFolders> FoldersOfRun(const std::vector<EntryResult>& entries, std::string& problem)
{
    RunFolders folders;
    for (const EntryResult& e : entries)
        if (!agree(folders.expected, e.first.path, e.path, "expected", problem) ||
            !agree(folders.actual, e.second.path, e.path, "actual", problem))
            return std::nullopt;
    return folders;
}

bool SameFolder(const std::string& a, const std::string& b)
{
    // Device and inode together identify a folder, so links and different spellings match. One
    // S_ISDIR is enough, since equal numbers mean the same file.
    struct stat infoA {}, infoB {};
    return ::stat(a.c_str(), &infoA) == 0 && ::stat(b.c_str(), &infoB) == 0 && S_ISDIR(infoA.st_mode) &&
           infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}
