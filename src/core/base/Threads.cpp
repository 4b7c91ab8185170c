#include "base/Threads.h"

#include <cstring>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>

static_assert(sizeof(cpu_set_t) <= 128, "a processor set fits the placement");
#endif

ThreadPlacement::ThreadPlacement()
{
#if defined(__linux__)
    cpu_set_t all;
    if (sched_getaffinity(0, sizeof all, &all) == 0) {
        std::memcpy(m_processors, &all, sizeof all);
        m_known = true;
    }
#endif
}

void ThreadPlacement::startElsewhere(std::thread& thread) const
{
#if defined(__linux__)
    if (!m_known)
        return;
    cpu_set_t others;
    std::memcpy(&others, m_processors, sizeof others);
    const int here = sched_getcpu();
    if (here < 0 || here >= CPU_SETSIZE || !CPU_ISSET(here, &others))
        return;
    CPU_CLR(here, &others);
    if (CPU_COUNT(&others) > 0)
        pthread_setaffinity_np(thread.native_handle(), sizeof others, &others);
#else
    (void)thread;
#endif
}

void ThreadPlacement::runAnywhere() const
{
#if defined(__linux__)
    if (!m_known)
        return;
    cpu_set_t all;
    std::memcpy(&all, m_processors, sizeof all);
    sched_setaffinity(0, sizeof all, &all);
#endif
}
