#pragma once
// The file layer every picture file is read through: open for reading,
// length, seek from the beginning, read, and positioned reads. Tests hand in
// their own opener to make opens, seeks and reads fail.

#include <cstdint>
#include <memory>
#include <string>

#include "base/Expected.h"
#include "io/ReadFailure.h"

class InputFile {
public:
    virtual ~InputFile() = default;
    // The file's length in bytes, as it was when the file was opened.
    virtual int64_t length() = 0;
    // Moves to `position` bytes from the beginning. False when the file layer
    // reports an error (a negative position, for one). Moving past the end
    // is no error.
    virtual bool seek(int64_t position) = 0;
    // Reads up to `bytes` bytes at the current position and moves past them.
    // Returns the count read (0 at or past the end), or a negative errno.
    virtual int64_t read(void* buffer, int64_t bytes) = 0;
    // Reads up to `bytes` bytes at `position` without moving: the count read,
    // or a negative errno. Safe to call from several threads at once.
    virtual int64_t readAt(int64_t position, void* buffer, int64_t bytes) = 0;
};

class FileOpener {
public:
    virtual ~FileOpener() = default;
    // The file opened for reading, or why not: CannotOpen with errno, Folder,
    // or NotRegularFile. Only regular files open; opening never blocks.
    virtual Expected<std::unique_ptr<InputFile>, ReadFailure> open(const std::string& path) = 0;
};

// The opener for the local file system. It holds nothing: every caller that
// reads files is handed an opener, this one unless a test hands in its own.
FileOpener& SystemFileOpener();
