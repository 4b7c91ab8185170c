/*
 * Implements the file layer on POSIX descriptors. The opener admits a descriptor only after
 * checking its type, then hands it to a PosixInputFile, which closes it on destruction. Sequential
 * and positioned reads both go through preadAll; the current position is kept in the object, not
 * in the kernel.
 */
#include "io/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// One positioned read, repeated only when a signal cut it short or the
// system delivered less than asked before the end of the file.
int64_t preadAll(int fd, void* buffer, int64_t bytes, int64_t position)
{
    if (position < 0)
        return -EINVAL;
    auto* out = static_cast<char*>(buffer);
    int64_t done = 0;
    while (done < bytes) {
        const ssize_t got =
            ::pread(fd, out + done, static_cast<size_t>(bytes - done), static_cast<off_t>(position + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // An error discards the count of bytes already delivered in this call, though they
            // remain in the buffer.
            return -errno;
        }
        // Zero means end of file; without this exit the loop would never finish on a short file.
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

class PosixInputFile final : public InputFile {
public:
    PosixInputFile(int fd, int64_t length) : m_fd(fd), m_length(length) {}
    ~PosixInputFile() override { ::close(m_fd); }
    // A copy would close the same descriptor twice.
    PosixInputFile(const PosixInputFile&) = delete;
    PosixInputFile& operator=(const PosixInputFile&) = delete;

    int64_t length() override { return m_length; }

    bool seek(int64_t position) override
    {
        if (position < 0)
            return false;
        // Nothing is asked of the system here, so a position past the end only shows up as a later
        // read returning 0.
        m_position = position;
        return true;
    }

    int64_t read(void* buffer, int64_t bytes) override
    {
        const int64_t done = preadAll(m_fd, buffer, bytes, m_position);
        // A failed read leaves the position where it was.
        if (done > 0)
            m_position += done;
        return done;
    }

    int64_t readAt(int64_t position, void* buffer, int64_t bytes) override
    {
        return preadAll(m_fd, buffer, bytes, position);
    }

private:
    int m_fd;
    int64_t m_length;
    int64_t m_position = 0;
};

class PosixFileOpener final : public FileOpener {
public:
    Expected<std::unique_ptr<InputFile>, ReadFailure> open(const std::string& path) override
    {
        // O_NONBLOCK keeps a FIFO from blocking the open; anything that is not
        // a regular file is then turned away.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return Fail(ReadFailure::System(DecodeError::CannotOpen, errno));
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            // Saved first because close may overwrite errno.
            const int error = errno;
            ::close(fd);
            return Fail(ReadFailure::System(DecodeError::CannotOpen, error));
        }
        if (!S_ISREG(info.st_mode)) {
            ::close(fd);
            return Fail(ReadFailure::Of(S_ISDIR(info.st_mode) ? DecodeError::Folder : DecodeError::NotRegularFile));
        }
        return std::unique_ptr<InputFile>(std::make_unique<PosixInputFile>(fd, static_cast<int64_t>(info.st_size)));
    }
};

} // namespace

FileOpener& SystemFileOpener()
{
    // Created on first use and shared by every caller, which works because the opener has no
    // state.
    static PosixFileOpener opener;
    return opener;
}
