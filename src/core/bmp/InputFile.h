#pragma once
// The file layer the BMP reader reads through: open for reading, length,
// seek from the beginning, read. Tests install their own opener to make
// seeks and reads fail.

#include <cstdint>
#include <memory>
#include <string>

class InputFile {
public:
    virtual ~InputFile() = default;
    // The file's length in bytes.
    virtual int64_t length() = 0;
    // Moves to `position` bytes from the beginning. False when the file layer
    // reports an error (a negative position, for one). Moving past the end
    // is no error.
    virtual bool seek(int64_t position) = 0;
    // Reads up to `bytes` bytes at the current position and moves past them.
    // Returns the count read (0 at or past the end), or -1 on an error.
    virtual int64_t read(void* buffer, int64_t bytes) = 0;
};

class FileOpener {
public:
    virtual ~FileOpener() = default;
    // The file opened for reading, or null when it cannot be opened. Only
    // regular files open; opening never blocks.
    virtual std::unique_ptr<InputFile> open(const std::string& path) = 0;
};

// The opener for the local file system.
FileOpener& SystemFileOpener();

// The opener the reader uses now; SetFileOpener(nullptr) restores the system's.
FileOpener& CurrentFileOpener();
void SetFileOpener(FileOpener* opener);
