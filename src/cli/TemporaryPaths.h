#pragma once
// What ortlan-compare has made under temporary names and not yet put in
// place or removed: the files of AtomicFile, the report's folder. Ctrl-C,
// SIGTERM or SIGHUP during a run removes them all and ends the program with
// 128 + the signal's number (130, 143, 129), rather than leaving them beside
// the user's files.
//
// Signals are sent to the whole process, so the list is the process's own:
// the one piece of global state of the command line. Each creation and its
// entry in the list happen while the list is held, so that the removal on a
// signal, which holds it to the end, never misses a path made just before.

#include <mutex>
#include <string>
#include <vector>

class TemporaryPaths {
public:
    enum class Kind { File, Folder };

    static TemporaryPaths& Process();

    // Held around a creation and its add(), and around renames that must not
    // be cut in half.
    std::unique_lock<std::mutex> hold() { return std::unique_lock(m_mutex); }

    // With hold(): a path made, or one no longer temporary (put in place or
    // removed).
    void add(const std::string& path, Kind kind);
    void forget(const std::string& path);

    // Removes every path still listed; the list stays held so that nothing
    // more is made. For the end of the program only.
    void removeAllAndStop();

private:
    TemporaryPaths() = default;

    struct Entry {
        std::string path;
        Kind kind;
    };
    std::mutex m_mutex;
    std::vector<Entry> m_paths;
};

// Blocks SIGINT, SIGTERM and SIGHUP in the calling thread and in every thread
// it starts later, and waits for them on a thread of its own: on one, the
// temporary paths are removed and the program ends with 128 + its number.
// Called by main() before anything else.
void RemoveTemporariesOnInterruption();
