#pragma once
// Allocators and file openers that fail on purpose. Each is handed to what
// reads files or holds pixels; given a document, it is that document's for
// the life of the object, and the system's is the document's again after.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "doc/COrtlanDoc.h"
#include "io/InputFile.h"
#include "store/PixelAllocator.h"

// Refuses the requests `fails(index, bytes)` picks (index counts requests from
// 0) and hands the others to the system allocator.
class FailingAllocator : public PixelAllocator {
public:
    explicit FailingAllocator(std::function<bool(int index, std::size_t bytes)> fails);
    FailingAllocator(COrtlanDoc& doc, std::function<bool(int index, std::size_t bytes)> fails);
    ~FailingAllocator() override;
    FailingAllocator(const FailingAllocator&) = delete;
    FailingAllocator& operator=(const FailingAllocator&) = delete;

    uint8_t* allocate(std::size_t bytes) override;
    void release(uint8_t* block, std::size_t bytes) override;

    int requests() const { return m_requests; }
    std::size_t lastRequest() const { return m_lastRequest; }

private:
    COrtlanDoc* m_doc = nullptr;
    std::function<bool(int, std::size_t)> m_fails;
    int m_requests = 0;
    std::size_t m_lastRequest = 0;
};

// Counts the seeks and reads of every file it opens and reports an error for
// the ones `fails(kind, index)` picks; kind is "seek" or "read" (a positioned
// read counts as a read), index counts calls of that kind from 0 across the
// files it opened. A failed read reports EIO.
class FaultyFileOpener : public FileOpener {
public:
    explicit FaultyFileOpener(std::function<bool(const std::string& kind, int index)> fails);
    FaultyFileOpener(COrtlanDoc& doc, std::function<bool(const std::string& kind, int index)> fails);
    ~FaultyFileOpener() override;
    FaultyFileOpener(const FaultyFileOpener&) = delete;
    FaultyFileOpener& operator=(const FaultyFileOpener&) = delete;

    Expected<std::unique_ptr<InputFile>, ReadFailure> open(const std::string& path) override;

    int seeks = 0;
    std::atomic<int> reads = 0;
    int opened = 0;
    std::function<bool(const std::string&, int)> fails;

private:
    COrtlanDoc* m_doc = nullptr;
};

// Serves every path from bytes in memory, claiming `claimedLength` (default:
// the real size) as the file's length, for files that shrink while open.
class MemoryFileOpener : public FileOpener {
public:
    explicit MemoryFileOpener(std::vector<uint8_t> bytes, int64_t claimedLength = -1);
    MemoryFileOpener(COrtlanDoc& doc, std::vector<uint8_t> bytes, int64_t claimedLength = -1);
    ~MemoryFileOpener() override;
    MemoryFileOpener(const MemoryFileOpener&) = delete;
    MemoryFileOpener& operator=(const MemoryFileOpener&) = delete;

    Expected<std::unique_ptr<InputFile>, ReadFailure> open(const std::string& path) override;

private:
    COrtlanDoc* m_doc = nullptr;
    std::vector<uint8_t> m_bytes;
    int64_t m_claimedLength;
};
