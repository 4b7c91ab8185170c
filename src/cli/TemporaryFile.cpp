/*
 * Creates a temporary file, fills it and renames it over its destination. The order is
 * constructor, openError(), writes, finish(), commit(); m_fd and m_exists record what the
 * destructor still has to close and unlink if the sequence stops early.
 */
#include "TemporaryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

TemporaryFile::TemporaryFile(const std::string& destination)
    : m_destination(destination), m_path(FolderOf(destination) + "/." + NameOf(destination) + ".XXXXXX")
{
    // mkostemp replaces the X's inside m_path, so the string then holds the real name for the
    // rename or unlink.
    m_fd = ::mkostemp(m_path.data(), O_CLOEXEC);
    m_error = m_fd < 0 ? errno : 0;
    m_exists = m_fd >= 0;
}

TemporaryFile::~TemporaryFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_exists)
        ::unlink(m_path.c_str());
}

int TemporaryFile::append(const void* bytes, std::size_t count)
{
    const auto* at = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        const ssize_t done = ::write(m_fd, at, count);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        at += done;
        count -= static_cast<std::size_t>(done);
    }
    return 0;
}

int TemporaryFile::finish(bool sync)
{
    // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives
    // 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(m_fd, 0666 & ~mask) != 0 || (sync && ::fsync(m_fd) != 0))
        return errno;
    const int fd = m_fd;
    // Cleared before the close, so that the destructor does not close the descriptor again even if
    // close fails.
    m_fd = -1;
    return ::close(fd) == 0 ? 0 : errno;
}

int TemporaryFile::commit(bool sync)
{
    if (::rename(m_path.c_str(), m_destination.c_str()) != 0)
        return errno;
    // Only after a successful rename; until then the destructor still removes the temporary.
    m_exists = false;
    if (sync)
        SyncFolder(FolderOf(m_destination));
    return 0;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // "/a" gives "/", not an empty string; "a/b/c" gives "a/b".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

int WriteAt(int fd, const void* bytes, int64_t count, int64_t position)
{
    const auto* at = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        // pwrite leaves the descriptor's own offset alone, so the position must be advanced here
        // after a short write.
        const ssize_t done = ::pwrite(fd, at, static_cast<std::size_t>(count), static_cast<off_t>(position));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        at += done;
        count -= done;
        position += done;
    }
    return 0;
}
