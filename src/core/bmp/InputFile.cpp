/*
 * Reads regular files through POSIX descriptors and keeps the process-wide choice of opener. The
 * opener passes each descriptor it accepts to a PosixInputFile, which owns it and closes it on
 * destruction. The position is kept in the object, so seeking makes no system call and a position
 * past the end shows up only as a read of 0 bytes. The length is the size found at opening and is
 * not refreshed.
 */
#include "bmp/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

class PosixInputFile final : public InputFile {
public:
    PosixInputFile(int fd, int64_t length) : m_fd(fd), m_length(length) {}
    ~PosixInputFile() override { ::close(m_fd); }
    PosixInputFile(const PosixInputFile&) = delete;
    PosixInputFile& operator=(const PosixInputFile&) = delete;

    int64_t length() override { return m_length; }

    bool seek(int64_t position) override
    {
        if (position < 0)
            return false;
        m_position = position;
        return true;
    }

    int64_t read(void* buffer, int64_t bytes) override
    {
        // One positioned read; it is repeated only when a signal cut it short.
        auto* out = static_cast<char*>(buffer);
        int64_t done = 0;
        while (done < bytes) {
            // Continues after what has already arrived: if 60 of 100 bytes came, the next call
            // asks for 40 at m_position + 60.
            const ssize_t got = ::pread(m_fd, out + done, static_cast<size_t>(bytes - done),
                                        static_cast<off_t>(m_position + done));
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                // m_position has not moved yet, although the buffer may already be partly filled.
                return -1;
            }
            if (got == 0)
                break;
            done += got;
        }
        m_position += done;
        return done;
    }

private:
    int m_fd;
    int64_t m_length;
    int64_t m_position = 0;
};

class PosixFileOpener final : public FileOpener {
public:
    std::unique_ptr<InputFile> open(const std::string& path) override
    {
        // O_NONBLOCK keeps a FIFO from blocking the open; anything that is not
        // a regular file is then turned away like a file that cannot be opened.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return nullptr;
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            return nullptr;
        }
        return std::make_unique<PosixInputFile>(fd, static_cast<int64_t>(info.st_size));
    }
};

PosixFileOpener g_systemOpener;
FileOpener* g_currentOpener = &g_systemOpener;

} // namespace

FileOpener& SystemFileOpener()
{
    return g_systemOpener;
}

FileOpener& CurrentFileOpener()
{
    return *g_currentOpener;
}

void SetFileOpener(FileOpener* opener)
{
    // The pointer is borrowed, so an installed opener must stay alive until another, or null,
    // replaces it.
    g_currentOpener = opener != nullptr ? opener : &g_systemOpener;
}
