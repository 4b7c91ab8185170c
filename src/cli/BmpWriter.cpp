#include "BmpWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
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
std::vector<uint8_t> headerBytes(int width, int height, int64_t imageBytes)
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

std::string systemError(const std::string& what, const std::string& path, int error)
{
    return "cannot " + what + " " + path + ": " + std::strerror(error);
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

// A one-row target whose rows go straight into the file, bottom-up: picture
// row y is stored row height - 1 - y. A row is written when the renderer asks
// for the next one, and the last one by finish(). Rows never asked for stay
// zero (black).
class BmpRowTarget final : public PixelTarget {
public:
    BmpRowTarget(int fd, int width, int height, int64_t lineBytes)
        : m_fd(fd), m_width(width), m_height(height), m_lineBytes(lineBytes),
          m_row(static_cast<std::size_t>(width)), m_line(static_cast<std::size_t>(lineBytes), 0)
    {
    }

    int width() const override { return m_width; }
    int height() const override { return m_height; }

    uint32_t* Row(int y) override
    {
        flush();
        m_pending = y;
        return m_row.data();
    }

    // Writes the last row. Returns 0 or the errno of the first failed write.
    int finish()
    {
        flush();
        return m_error;
    }

private:
    void flush()
    {
        if (m_pending < 0)
            return;
        for (int x = 0; x < m_width; ++x) {
            const uint32_t pixel = m_row[static_cast<std::size_t>(x)];
            uint8_t* out = &m_line[static_cast<std::size_t>(x) * 3];
            out[0] = static_cast<uint8_t>(pixel);
            out[1] = static_cast<uint8_t>(pixel >> 8);
            out[2] = static_cast<uint8_t>(pixel >> 16);
        }
        const int64_t storedRow = int64_t{m_height} - 1 - m_pending;
        if (m_error == 0)
            m_error = writeAt(m_fd, m_line.data(), m_lineBytes, kHeaderBytes + storedRow * m_lineBytes);
        m_pending = -1;
    }

    int m_fd;
    int m_width;
    int m_height;
    int64_t m_lineBytes;
    std::vector<uint32_t> m_row;
    std::vector<uint8_t> m_line; // the fill bytes at its end stay zero
    int m_pending = -1;
    int m_error = 0;
};

// The temporary file beside the destination; removed on destruction unless
// it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& destination)
        : m_path(folderOf(destination) + "/." + nameOf(destination) + ".XXXXXX")
    {
        m_fd = ::mkostemp(m_path.data(), O_CLOEXEC);
        m_error = m_fd < 0 ? errno : 0;
        m_exists = m_fd >= 0;
    }
    ~TemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_exists)
            ::unlink(m_path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return m_fd; }
    int openError() const { return m_error; }

    // Gives the file the permissions a newly created file gets (mkostemp
    // makes it private to the owner), syncs it and closes it. Returns 0 or errno.
    int syncAndClose()
    {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(m_fd, 0666 & ~mask) != 0 || ::fsync(m_fd) != 0)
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

std::string WriteBmpFile(const std::string& path, int width, int height, const RenderFunction& render)
{
    if (width <= 0 || height <= 0)
        return "cannot write " + path + ": the picture has no pixels";
    const int64_t lineBytes = (int64_t{width} * 3 + 3) / 4 * 4;
    const int64_t imageBytes = lineBytes * height;
    if (kHeaderBytes + imageBytes > std::numeric_limits<uint32_t>::max())
        return "cannot write " + path + ": the picture is too large for a BMP file";

    TemporaryFile file(path);
    if (file.fd() < 0)
        return systemError("create a file in the folder of", path, file.openError());

    const std::vector<uint8_t> header = headerBytes(width, height, imageBytes);
    if (::ftruncate(file.fd(), static_cast<off_t>(kHeaderBytes + imageBytes)) != 0)
        return systemError("write", path, errno);
    if (const int error = writeAt(file.fd(), header.data(), kHeaderBytes, 0); error != 0)
        return systemError("write", path, error);

    BmpRowTarget target(file.fd(), width, height, lineBytes);
    render(target);
    if (const int error = target.finish(); error != 0)
        return systemError("write", path, error);
    if (const int error = file.syncAndClose(); error != 0)
        return systemError("write", path, error);
    if (const int error = file.renameTo(path); error != 0)
        return systemError("replace", path, error);
    syncFolder(folderOf(path));
    return {};
}
