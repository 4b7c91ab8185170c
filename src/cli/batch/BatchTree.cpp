#include "batch/BatchTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

#include "batch/ReportFolder.h"

namespace {

// Deeper than this, a tree is refused as an error entry rather than walked:
// no real suite nests so deep, and every level holds an open folder.
constexpr int kMostDepth = 128;

struct Found {
    std::vector<std::string> pictures;                        // relative paths
    std::vector<std::pair<std::string, std::string>> errors; // relative path, why
    int64_t skipped = 0;
};

class Walker {
public:
    explicit Walker(Found& found) : m_found(found) {}

    // Walks the folder open as `fd` (which it closes), whose relative path
    // is `prefix` ("" for the root).
    void walk(int fd, const std::string& prefix, int depth)
    {
        DIR* folder = ::fdopendir(fd);
        if (folder == nullptr) {
            error(prefix, errno);
            ::close(fd);
            return;
        }
        std::vector<std::string> names;
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(folder);
            if (entry == nullptr) {
                if (errno != 0)
                    error(prefix, errno);
                break;
            }
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        for (const std::string& name : names)
            visit(::dirfd(folder), prefix.empty() ? name : prefix + "/" + name, name, depth);
        ::closedir(folder);
    }

    // The folder identities on the way down from the root, to find links
    // that lead back up.
    std::set<std::pair<dev_t, ino_t>> ancestors;

private:
    void visit(int parent, const std::string& path, const std::string& name, int depth)
    {
        struct stat info {};
        if (::fstatat(parent, name.c_str(), &info, 0) != 0) {
            const int e = errno;
            // A dangling link, a link chain that loops, a file gone since the
            // folder was read: an error for a picture, nothing for another file.
            if (IsPictureName(name) || e == ELOOP)
                error(path, e);
            else
                ++m_found.skipped;
            return;
        }
        if (!S_ISDIR(info.st_mode)) {
            if (IsPictureName(name))
                m_found.pictures.push_back(path);
            else
                ++m_found.skipped;
            return;
        }
        const std::pair<dev_t, ino_t> id{info.st_dev, info.st_ino};
        if (ancestors.count(id) != 0) {
            m_found.errors.emplace_back(path, "a symbolic link leads back into a folder that holds it");
            return;
        }
        if (depth >= kMostDepth) {
            m_found.errors.emplace_back(path, "folders nested more than " + std::to_string(kMostDepth) + " deep");
            return;
        }
        const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            error(path, errno);
            return;
        }
        // A report written into a compared tree (or being written there) is
        // not part of the suite.
        struct stat marker {};
        if (::fstatat(fd, kReportMarker, &marker, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(marker.st_mode)) {
            ::close(fd);
            ++m_found.skipped;
            return;
        }
        ancestors.insert(id);
        walk(fd, path, depth + 1);
        ancestors.erase(id);
    }

    void error(const std::string& path, int e) { m_found.errors.emplace_back(path, std::strerror(e)); }

    Found& m_found;
};

// Walks the tree at `root`; false, with `failure` set, when the root itself
// cannot be read.
bool walkTree(const std::string& root, Found& found, std::string& failure)
{
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        failure = "cannot read the folder " + root + ": " + std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    Walker walker(found);
    walker.ancestors.insert({info.st_dev, info.st_ino});
    walker.walk(fd, "", 0);
    return true;
}

bool isUnder(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// The error of a folder of `errors` that holds `path`, or null.
const std::pair<std::string, std::string>* folderErrorOver(const std::string& path,
                                                           const std::vector<std::pair<std::string, std::string>>& errors)
{
    for (const auto& error : errors)
        if (isUnder(path, error.first))
            return &error;
    return nullptr;
}

} // namespace

bool IsPictureName(const std::string& name)
{
    if (name.size() < 4)
        return false;
    const char* extension = name.c_str() + name.size() - 4;
    return ::strcasecmp(extension, ".bmp") == 0 || ::strcasecmp(extension, ".png") == 0;
}

std::string JoinPath(const std::string& root, const std::string& relative)
{
    if (root.empty() || root.back() == '/')
        return root + relative;
    return root + "/" + relative;
}

BatchListing ListPairs(const std::string& expectedRoot, const std::string& actualRoot)
{
    BatchListing listing;
    Found expected, actual;
    if (!walkTree(expectedRoot, expected, listing.failure) || !walkTree(actualRoot, actual, listing.failure))
        return listing;
    listing.skipped = expected.skipped + actual.skipped;

    std::vector<BatchEntry>& entries = listing.entries;
    // A picture under a folder the other side could not read is an error,
    // not a lone file.
    const auto lone = [&](const std::string& path, BatchEntry::Kind kind, const Found& otherSide,
                          const std::string& otherRoot) {
        if (const auto* folder = folderErrorOver(path, otherSide.errors))
            entries.push_back({path, BatchEntry::Kind::Error,
                               "cannot read the folder " + JoinPath(otherRoot, folder->first) + ": " + folder->second});
        else
            entries.push_back({path, kind, {}});
    };
    std::sort(expected.pictures.begin(), expected.pictures.end());
    std::sort(actual.pictures.begin(), actual.pictures.end());
    std::size_t e = 0, a = 0;
    while (e < expected.pictures.size() || a < actual.pictures.size()) {
        const bool takeExpected = a == actual.pictures.size() ||
                                  (e < expected.pictures.size() && expected.pictures[e] <= actual.pictures[a]);
        const bool both = takeExpected && a < actual.pictures.size() && expected.pictures[e] == actual.pictures[a];
        if (both) {
            entries.push_back({expected.pictures[e], BatchEntry::Kind::Pair, {}});
            ++e;
            ++a;
        } else if (takeExpected) {
            lone(expected.pictures[e++], BatchEntry::Kind::Missing, actual, actualRoot);
        } else {
            lone(actual.pictures[a++], BatchEntry::Kind::New, expected, expectedRoot);
        }
    }
    for (const auto& [root, found] : {std::pair{&expectedRoot, &expected}, {&actualRoot, &actual}})
        for (const auto& [path, why] : found->errors)
            entries.push_back({path, BatchEntry::Kind::Error, JoinPath(*root, path) + ": " + why});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const BatchEntry& x, const BatchEntry& y) { return x.path < y.path; });
    // One entry a path: an error on either side makes the entry an error.
    std::vector<BatchEntry> merged;
    for (BatchEntry& entry : entries) {
        if (merged.empty() || merged.back().path != entry.path) {
            merged.push_back(std::move(entry));
            continue;
        }
        BatchEntry& kept = merged.back();
        if (entry.kind != BatchEntry::Kind::Error)
            continue;
        kept.message = kept.kind == BatchEntry::Kind::Error ? kept.message + "; " + entry.message : entry.message;
        kept.kind = BatchEntry::Kind::Error;
    }
    entries = std::move(merged);
    return listing;
}
