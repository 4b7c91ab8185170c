/*
 * Wraps the system's allocator and file opener so that a chosen call fails, and serves files from
 * memory whose stated length can differ from their content. The test's predicate is asked before
 * each counted call, and a picked call does not reach the system. Objects made with a document
 * install themselves in it and put the system's back on destruction, so the document must outlive
 * them. Opened files refer back to their opener for counters or bytes, so the opener must outlive
 * the files.
 */
#include "FaultInjection.h"

#include <algorithm>
#include <cerrno>

FailingAllocator::FailingAllocator(std::function<bool(int, std::size_t)> fails) : m_fails(std::move(fails)) {}

FailingAllocator::FailingAllocator(COrtlanDoc& doc, std::function<bool(int, std::size_t)> fails)
    : m_doc(&doc), m_fails(std::move(fails))
{
    doc.SetPixelAllocator(*this);
}

FailingAllocator::~FailingAllocator()
{
    if (m_doc != nullptr)
        m_doc->SetPixelAllocator(SystemPixelAllocator());
}

uint8_t* FailingAllocator::allocate(std::size_t bytes)
{
    // Recorded before the decision, so a refused request shows up in lastRequest() too.
    m_lastRequest = bytes;
    // Refused requests use up an index as well: failing index 0 alone lets a retry through as
    // index 1.
    if (m_fails(m_requests++, bytes))
        return nullptr;
    return SystemPixelAllocator().allocate(bytes);
}

void FailingAllocator::release(uint8_t* block, std::size_t bytes)
{
    // Needs no check of its own, because each block handed out came from the system allocator.
    SystemPixelAllocator().release(block, bytes);
}

namespace {

class CountingFile : public InputFile {
public:
    CountingFile(std::unique_ptr<InputFile> inner, FaultyFileOpener& owner)
        : m_inner(std::move(inner)), m_owner(owner)
    {
    }
    int64_t length() override { return m_inner->length(); }
    bool seek(int64_t position) override
    {
        // A picked seek leaves the inner file's position where it was.
        if (m_owner.fails("seek", m_owner.seeks++))
            return false;
        return m_inner->seek(position);
    }
    int64_t read(void* buffer, int64_t bytes) override
    {
        // Errors are returned as negative errno values. This counter is shared with readAt, so the
        // index follows the order of both kinds of read.
        if (m_owner.fails("read", m_owner.reads++))
            return -EIO;
        return m_inner->read(buffer, bytes);
    }
    int64_t readAt(int64_t position, void* buffer, int64_t bytes) override
    {
        if (m_owner.fails("read", m_owner.reads++))
            return -EIO;
        return m_inner->readAt(position, buffer, bytes);
    }

private:
    std::unique_ptr<InputFile> m_inner;
    FaultyFileOpener& m_owner;
};

} // namespace

FaultyFileOpener::FaultyFileOpener(std::function<bool(const std::string&, int)> f) : fails(std::move(f)) {}

FaultyFileOpener::FaultyFileOpener(COrtlanDoc& doc, std::function<bool(const std::string&, int)> f)
    : fails(std::move(f)), m_doc(&doc)
{
    doc.SetFileOpener(*this);
}

FaultyFileOpener::~FaultyFileOpener()
{
    if (m_doc != nullptr)
        m_doc->SetFileOpener(SystemFileOpener());
}

Expected<std::unique_ptr<InputFile>, ReadFailure> FaultyFileOpener::open(const std::string& path)
{
    auto inner = SystemFileOpener().open(path);
    // A file the system cannot open is passed on as its own failure and is not counted in opened.
    if (!inner)
        return inner;
    ++opened;
    return std::unique_ptr<InputFile>(std::make_unique<CountingFile>(std::move(*inner), *this));
}

namespace {

class MemoryFile : public InputFile {
public:
    MemoryFile(const std::vector<uint8_t>& bytes, int64_t length) : m_bytes(bytes), m_length(length) {}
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
        // Advances by what was delivered: a read of 4 at position 8 of 10 bytes returns 2 and
        // leaves the position at 10.
        const int64_t count = readAt(m_position, buffer, bytes);
        m_position += count;
        return count;
    }
    int64_t readAt(int64_t position, void* buffer, int64_t bytes) override
    {
        if (position < 0)
            return -EINVAL;
        const int64_t size = static_cast<int64_t>(m_bytes.size());
        // Bounded by the real bytes, not by m_length. With 10 bytes and a claimed length of 100, a
        // read at 50 returns 0, as at the end of a shrunken file.
        const int64_t count = position >= size ? 0 : std::min(bytes, size - position);
        if (count > 0)
            std::copy_n(m_bytes.begin() + position, count, static_cast<uint8_t*>(buffer));
        return count;
    }

private:
    const std::vector<uint8_t>& m_bytes;
    int64_t m_length;
    int64_t m_position = 0;
};

} // namespace

// m_bytes is declared before m_claimedLength, so its size is known when the length is worked out.
// A negative claim means the real size, while 0 claims an empty file.
MemoryFileOpener::MemoryFileOpener(std::vector<uint8_t> bytes, int64_t claimedLength)
    : m_bytes(std::move(bytes)), m_claimedLength(claimedLength < 0 ? static_cast<int64_t>(m_bytes.size()) : claimedLength)
{
}

MemoryFileOpener::MemoryFileOpener(COrtlanDoc& doc, std::vector<uint8_t> bytes, int64_t claimedLength)
    : MemoryFileOpener(std::move(bytes), claimedLength)
{
    m_doc = &doc;
    doc.SetFileOpener(*this);
}

MemoryFileOpener::~MemoryFileOpener()
{
    if (m_doc != nullptr)
        m_doc->SetFileOpener(SystemFileOpener());
}

Expected<std::unique_ptr<InputFile>, ReadFailure> MemoryFileOpener::open(const std::string&)
{
    // Each open gets its own position over the shared bytes.
    return std::unique_ptr<InputFile>(std::make_unique<MemoryFile>(m_bytes, m_claimedLength));
}
