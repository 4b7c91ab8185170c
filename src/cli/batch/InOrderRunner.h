#pragma once
// Jobs run on several threads with their results handed on in the jobs'
// order: the folder comparison's JSON Lines come out in path order whatever
// the parallelism, and while the first pair of a run is still being compared
// only a bounded number of later results wait for it.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

// Runs job(i) for i in [0, count) on `workers` threads (at least one) and
// calls deliver(i, result) on the calling thread for i = 0, 1, 2, ... in
// turn. Job i starts only while i < delivered + window, so that at most
// `window` results (at least one) are ever held.
template <class Job, class Deliver>
void RunInOrder(std::size_t count, int workers, std::size_t window, Job job, Deliver deliver)
{
    using Result = std::invoke_result_t<Job&, std::size_t>;
    window = std::max<std::size_t>(window, 1);
    // A pointer for each job rather than room for its result: a suite of
    // many entries holds only a few results at a time.
    std::vector<std::unique_ptr<Result>> slots(count);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t next = 0, delivered = 0;
    const auto work = [&] {
        for (;;) {
            std::size_t index = 0;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return next >= count || next < delivered + window; });
                if (next >= count)
                    return;
                index = next++;
            }
            auto result = std::make_unique<Result>(job(index));
            {
                const std::lock_guard lock(mutex);
                slots[index] = std::move(result);
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < std::max(workers, 1); ++i)
        threads.emplace_back(work);
    while (delivered < count) {
        std::unique_ptr<Result> result;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return slots[delivered] != nullptr; });
            result = std::move(slots[delivered]);
        }
        deliver(delivered, std::move(*result));
        {
            const std::lock_guard lock(mutex);
            ++delivered;
        }
        changed.notify_all();
    }
    for (std::thread& thread : threads)
        thread.join();
}
