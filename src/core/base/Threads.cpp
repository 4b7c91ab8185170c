#include "base/Threads.h"

#include <memory>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

std::thread StartThreadElsewhere(std::function<void()> body, const std::function<void()>& beforePlacing)
{
#if defined(__linux__)
    struct Start {
        cpu_set_t processors;    // the creator's, the new thread's in the end
        std::atomic<bool> placed{false};
    };
    auto start = std::make_shared<Start>();
    if (sched_getaffinity(0, sizeof start->processors, &start->processors) != 0)
        return std::thread(std::move(body));
    std::thread thread([start, body = std::move(body)] {
        // Lifting the restriction before the creator has set it would leave
        // this thread bound to the other processors for good.
        start->placed.wait(false, std::memory_order_acquire);
        sched_setaffinity(0, sizeof start->processors, &start->processors);
        body();
    });
    if (beforePlacing)
        beforePlacing();
    cpu_set_t others = start->processors;
    const int here = sched_getcpu();
    if (here >= 0 && here < CPU_SETSIZE && CPU_ISSET(here, &others)) {
        CPU_CLR(here, &others);
        if (CPU_COUNT(&others) > 0)
            pthread_setaffinity_np(thread.native_handle(), sizeof others, &others);
    }
    start->placed.store(true, std::memory_order_release);
    start->placed.notify_one();
    return thread;
#else
    std::thread thread(std::move(body));
    if (beforePlacing)
        beforePlacing();
    return thread;
#endif
}
