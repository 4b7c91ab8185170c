#pragma once
// A file built under a temporary name beside its destination and renamed
// into place only when complete, so that a failure leaves neither a partial
// file nor the temporary behind, and an existing file at the destination is
// replaced whole or not at all. Every file ortlan-compare writes goes
// through one, and every failure to write one is worded here.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

class AtomicFile {
public:
    // Creates ".NAME.XXXXXX" in the destination's folder; a failure is kept
    // in error().
    explicit AtomicFile(std::string destination);
    ~AtomicFile(); // removes the temporary unless it was renamed into place
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // The first failure so far, naming the destination; empty if none. Any
    // thread may ask, and write, at any time.
    std::string error() const;
    bool failed() const;

    // Keeps a failure of the caller's own ("cannot write PATH: why"), unless
    // there was one before.
    void fail(const std::string& why);

    // Writes all of `bytes` at the current end, or at `position`; then
    // returns 0, or the errno it also keeps as the failure. Does nothing
    // (and returns EIO) once something failed.
    int append(const void* bytes, std::size_t count);
    int writeAt(const void* bytes, int64_t count, int64_t position);
    // Gives the file its size, the bytes not written reading as zero.
    void resize(int64_t bytes);

    // Gives the file these permissions when it is committed, rather than
    // those of a newly created file: a file replaced keeps its own.
    void keepPermissions(uint32_t permissions) { m_permissions = static_cast<int32_t>(permissions & 07777); }

    // Gives the file the permissions a newly created file gets (the
    // temporary is private to the owner) or those kept, syncs it if asked,
    // renames it to its destination and syncs the folder so that the rename
    // lasts. Returns error(): empty on success.
    std::string commit(bool sync);

private:
    int failWith(const char* what, int error);

    std::string m_destination;
    std::string m_path;
    int m_fd = -1;
    bool m_exists = false;
    int32_t m_permissions = -1; // -1: a new file's
    mutable std::mutex m_errorMutex;
    std::string m_error;
};

// Writes `bytes` as the file `path` through an AtomicFile, synced when
// asked: empty, or what failed.
std::string WriteFileAtomically(const std::string& path, std::string_view bytes, bool sync);

// The one sentence of a file that could not be written: "cannot write PATH: why".
std::string CannotWriteText(const std::string& path, const std::string& why);

// The folder part of a path ("." for a bare name) and the name part.
std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);

// Makes renames in `folder` durable. A failure leaves complete files in
// place, so it is not reported.
void SyncFolder(const std::string& folder);
