#pragma once
// A file built under a temporary name beside its destination and renamed
// into place only when complete, so that a failure leaves neither a partial
// file nor the temporary behind, and an existing file at the destination is
// replaced whole or not at all. Every file ortlan-compare writes goes
// through one.

#include <string>

class TemporaryFile {
public:
    // Creates ".NAME.XXXXXX" in the destination's folder; a failure is kept
    // in openError().
    explicit TemporaryFile(const std::string& destination);
    ~TemporaryFile(); // removes the temporary unless it was renamed into place
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return m_fd; }
    int openError() const { return m_error; }

    // Writes all of `bytes` at the current end, retrying short writes.
    // Returns 0 or errno.
    int append(const void* bytes, std::size_t count);

    // Gives the file the permissions a newly created file gets (the
    // temporary is private to the owner), syncs it if asked and closes it.
    // Returns 0 or errno.
    int finish(bool sync);

    // Renames the closed file to its destination, and syncs the folder when
    // asked so that the rename lasts. Returns 0 or errno.
    int commit(bool sync);

private:
    std::string m_destination;
    std::string m_path;
    int m_fd = -1;
    int m_error = 0;
    bool m_exists = false;
};

// The folder part of a path ("." for a bare name) and the name part.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

// Makes renames in `folder` durable. A failure leaves complete files in
// place, so it is not reported.
void SyncFolder(const std::string& folder);

// Writes all of `count` bytes at `position`, retrying short writes. Returns
// 0 or errno.
int WriteAt(int fd, const void* bytes, int64_t count, int64_t position);
