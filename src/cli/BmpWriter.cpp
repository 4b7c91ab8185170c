#include "BmpWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr int64_t kHeaderBytes = 14 + 40;

void put16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void put32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The two headers of a bottom-up 24-bit file (positive height).
std::vector<uint8_t> headerBytes(int32_t width, int32_t height, int64_t imageBytes)
{
    std::vector<uint8_t> header(kHeaderBytes, 0);
    header[0] = 'B';
    header[1] = 'M';
    put32(&header[2], static_cast<uint32_t>(kHeaderBytes + imageBytes));
    put32(&header[10], static_cast<uint32_t>(kHeaderBytes));
    put32(&header[14], 40);
    put32(&header[18], static_cast<uint32_t>(width));
    put32(&header[22], static_cast<uint32_t>(height));
    put16(&header[26], 1);
    put16(&header[28], 24);
    put32(&header[34], static_cast<uint32_t>(imageBytes));
    put32(&header[38], 2835); // 72 dots per inch, in dots per metre
    put32(&header[42], 2835);
    return header;
}

// Writes all of `bytes` at `position`, retrying short writes. Returns 0 or errno.
int writeAt(int fd, const uint8_t* bytes, int64_t count, int64_t position)
{
    while (count > 0) {
        const ssize_t done = ::pwrite(fd, bytes, static_cast<std::size_t>(count), static_cast<off_t>(position));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes += done;
        count -= done;
        position += done;
    }
    return 0;
}

// The folder part of a path, for the temporary file ("." for a bare name).
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes the rename itself durable. A failure here leaves a complete file in
// place, so it is not reported.
void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

// The temporary file beside the destination; removed on destruction unless
// it was renamed into place.
class BmpFileWriter::Temporary {
public:
    explicit Temporary(const std::string& destination)
        : m_path(folderOf(destination) + "/." + nameOf(destination) + ".XXXXXX")
    {
        m_fd = ::mkostemp(m_path.data(), O_CLOEXEC);
        m_error = m_fd < 0 ? errno : 0;
        m_exists = m_fd >= 0;
    }
    ~Temporary()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_exists)
            ::unlink(m_path.c_str());
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    int fd() const { return m_fd; }
    int openError() const { return m_error; }

    // Gives the file the permissions a newly created file gets (mkostemp
    // makes it private to the owner), syncs it if asked and closes it.
    // Returns 0 or errno.
    int finish(bool sync)
    {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(m_fd, 0666 & ~mask) != 0 || (sync && ::fsync(m_fd) != 0))
            return errno;
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

    // Renames the closed file to `destination`. Returns 0 or errno.
    int renameTo(const std::string& destination)
    {
        if (::rename(m_path.c_str(), destination.c_str()) != 0)
            return errno;
        m_exists = false;
        return 0;
    }

private:
    std::string m_path;
    int m_fd = -1;
    int m_error = 0;
    bool m_exists = false;
};

BmpFileWriter::BmpFileWriter(std::string path, int32_t width, int32_t height)
    : m_path(std::move(path)), m_height(height), m_lineBytes((int64_t{width} * 3 + 3) / 4 * 4)
{
    if (width <= 0 || height <= 0) {
        m_error = "cannot write " + m_path + ": the picture has no pixels";
        return;
    }
    const int64_t imageBytes = m_lineBytes * height;
    if (kHeaderBytes + imageBytes > std::numeric_limits<uint32_t>::max()) {
        m_error = "cannot write " + m_path + ": the picture is too large for a BMP file";
        return;
    }
    m_file = std::make_unique<Temporary>(m_path);
    if (m_file->fd() < 0) {
        fail("create a file in the folder of", m_file->openError());
        return;
    }
    // The file gets its whole size at once: rows may then be written in any
    // order, and the fill bytes at their ends read as zero.
    const std::vector<uint8_t> header = headerBytes(width, height, imageBytes);
    if (::ftruncate(m_file->fd(), static_cast<off_t>(kHeaderBytes + imageBytes)) != 0)
        fail("write", errno);
    else if (const int error = writeAt(m_file->fd(), header.data(), kHeaderBytes, 0); error != 0)
        fail("write", error);
}

BmpFileWriter::~BmpFileWriter() = default;

void BmpFileWriter::fail(const std::string& what, int error)
{
    std::lock_guard lock(m_errorMutex);
    if (m_error.empty())
        m_error = "cannot " + what + " " + m_path + ": " + std::strerror(error);
}

std::string BmpFileWriter::error() const
{
    std::lock_guard lock(m_errorMutex);
    return m_error;
}

void BmpFileWriter::writeLines(int64_t y0, int64_t count, const uint8_t* lines)
{
    if (!error().empty())
        return;
    // Picture row y is stored row height - 1 - y: the block's bottom row
    // comes first in the file.
    const int64_t firstStored = int64_t{m_height} - (y0 + count);
    if (const int e = writeAt(m_file->fd(), lines, count * m_lineBytes, kHeaderBytes + firstStored * m_lineBytes); e != 0)
        fail("write", e);
}

std::string BmpFileWriter::commit(bool sync)
{
    if (std::string failure = error(); !failure.empty())
        return failure;
    if (const int e = m_file->finish(sync); e != 0)
        fail("write", e);
    else if (const int e2 = m_file->renameTo(m_path); e2 != 0)
        fail("replace", e2);
    else if (sync)
        syncFolder(folderOf(m_path));
    return error();
}
