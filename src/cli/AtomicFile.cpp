#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "TemporaryPaths.h"

namespace {

// Retries `write` (a write or pwrite of what is left) until all of `count`
// bytes are written: 0, or errno.
template <class Write>
int writeAll(const void* bytes, int64_t count, Write write)
{
    const auto* at = static_cast<const uint8_t*>(bytes);
    for (int64_t done = 0; done < count;) {
        const ssize_t wrote = write(at + done, static_cast<std::size_t>(count - done), done);
        if (wrote < 0 && errno != EINTR)
            return errno;
        done += wrote < 0 ? 0 : wrote;
    }
    return 0;
}

} // namespace

AtomicFile::AtomicFile(std::string destination)
    : m_destination(std::move(destination)), m_path(FolderOf(m_destination) + "/." + NameOf(m_destination) + ".XXXXXX")
{
    TemporaryPaths& temporaries = TemporaryPaths::Process();
    const auto held = temporaries.hold();
    m_fd = ::mkostemp(m_path.data(), O_CLOEXEC);
    if (m_fd < 0)
        failWith("create a file in the folder of", errno);
    m_exists = m_fd >= 0;
    if (m_exists)
        temporaries.add(m_path, TemporaryPaths::Kind::File);
}

AtomicFile::~AtomicFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_exists) {
        TemporaryPaths& temporaries = TemporaryPaths::Process();
        const auto held = temporaries.hold();
        ::unlink(m_path.c_str());
        temporaries.forget(m_path);
    }
}

std::string AtomicFile::error() const
{
    const std::lock_guard lock(m_errorMutex);
    return m_error;
}

bool AtomicFile::failed() const
{
    const std::lock_guard lock(m_errorMutex);
    return !m_error.empty();
}

void AtomicFile::fail(const std::string& why)
{
    const std::lock_guard lock(m_errorMutex);
    if (m_error.empty())
        m_error = CannotWriteText(m_destination, why);
}

int AtomicFile::failWith(const char* what, int error)
{
    const std::lock_guard lock(m_errorMutex);
    if (m_error.empty())
        m_error = std::string("cannot ") + what + " " + m_destination + ": " + std::strerror(error);
    return error;
}

int AtomicFile::append(const void* bytes, std::size_t count)
{
    if (failed())
        return EIO;
    const int fd = m_fd;
    const int error = writeAll(bytes, static_cast<int64_t>(count),
                               [fd](const uint8_t* at, std::size_t left, int64_t) { return ::write(fd, at, left); });
    return error == 0 ? 0 : failWith("write", error);
}

int AtomicFile::writeAt(const void* bytes, int64_t count, int64_t position)
{
    if (failed())
        return EIO;
    const int fd = m_fd;
    const int error = writeAll(bytes, count, [fd, position](const uint8_t* at, std::size_t left, int64_t done) {
        return ::pwrite(fd, at, left, static_cast<off_t>(position + done));
    });
    return error == 0 ? 0 : failWith("write", error);
}

void AtomicFile::resize(int64_t bytes)
{
    if (!failed() && ::ftruncate(m_fd, static_cast<off_t>(bytes)) != 0)
        failWith("write", errno);
}

std::string AtomicFile::commit(bool sync)
{
    if (failed())
        return error();
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const int fd = m_fd;
    m_fd = -1;
    const mode_t permissions = m_permissions >= 0 ? static_cast<mode_t>(m_permissions) : 0666 & ~mask;
    if (::fchmod(fd, permissions) != 0 || (sync && ::fsync(fd) != 0)) {
        failWith("write", errno);
        ::close(fd);
        return error();
    }
    if (::close(fd) != 0) {
        failWith("write", errno);
    } else {
        TemporaryPaths& temporaries = TemporaryPaths::Process();
        const auto held = temporaries.hold();
        if (::rename(m_path.c_str(), m_destination.c_str()) != 0) {
            failWith("replace", errno);
        } else {
            m_exists = false;
            temporaries.forget(m_path);
        }
    }
    if (!m_exists && sync)
        SyncFolder(FolderOf(m_destination));
    return error();
}

std::string WriteFileAtomically(const std::string& path, std::string_view bytes, bool sync)
{
    AtomicFile file(path);
    file.append(bytes.data(), bytes.size());
    return file.commit(sync);
}

std::string CannotWriteText(const std::string& path, const std::string& why)
{
    return "cannot write " + path + ": " + why;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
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
