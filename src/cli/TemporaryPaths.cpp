#include "TemporaryPaths.h"

#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

namespace {

// A folder is first renamed out of the way, so that a thread still writing
// into it by its name can add nothing more, then removed. Files a thread was
// creating there at that moment may land after the first removal: a few more
// tries take them.
void removeFolder(const std::string& path)
{
    std::string gone = path + ".removing";
    if (::rename(path.c_str(), gone.c_str()) != 0)
        gone = path;
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::error_code error;
        std::filesystem::remove_all(gone, error);
        if (!error && !std::filesystem::exists(gone, error))
            return;
    }
}

sigset_t interruptions()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

TemporaryPaths& TemporaryPaths::Process()
{
    // Never destroyed: a signal may come while the program ends.
    static TemporaryPaths* const paths = new TemporaryPaths();
    return *paths;
}

void TemporaryPaths::add(const std::string& path, Kind kind)
{
    m_paths.push_back({path, kind});
}

void TemporaryPaths::forget(const std::string& path)
{
    const auto found = std::find_if(m_paths.rbegin(), m_paths.rend(), [&](const Entry& e) { return e.path == path; });
    if (found != m_paths.rend())
        m_paths.erase(std::next(found).base());
}

void TemporaryPaths::removeAllAndStop()
{
    m_mutex.lock(); // and never unlocked: the program ends
    // The newest first: a file in a folder made before it.
    for (auto it = m_paths.rbegin(); it != m_paths.rend(); ++it) {
        if (it->kind == Kind::File)
            ::unlink(it->path.c_str());
        else
            removeFolder(it->path);
    }
}

void RemoveTemporariesOnInterruption()
{
    const sigset_t set = interruptions();
    if (::pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
        return;
    std::thread([set] {
        int signal = 0;
        while (::sigwait(&set, &signal) != 0) {
        }
        TemporaryPaths::Process().removeAllAndStop();
        ::_exit(128 + signal);
    }).detach();
}
