// RunInOrder: results handed on in index order on the calling thread,
// however the jobs end, with no job starting further ahead of the
// deliveries than the window allows.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "batch/InOrderRunner.h"

namespace {

TEST(InOrderRunnerTest, DeliversInIndexOrderWhenTheFirstJobEndsLast)
{
    // Job 0 waits until every other job is done, so every other result is
    // ready before the first.
    constexpr std::size_t kJobs = 12;
    std::mutex mutex;
    std::condition_variable othersDone;
    std::vector<std::size_t> finished, delivered;
    const std::thread::id caller = std::this_thread::get_id();
    RunInOrder(
        kJobs, 3, kJobs,
        [&](std::size_t i) {
            std::unique_lock lock(mutex);
            if (i == 0)
                othersDone.wait(lock, [&] { return finished.size() == kJobs - 1; });
            else if (finished.size() + 1 == kJobs - 1)
                othersDone.notify_all();
            finished.push_back(i);
            return i * 10;
        },
        [&](std::size_t i, std::size_t result) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            EXPECT_EQ(result, i * 10);
            delivered.push_back(i);
        });
    ASSERT_EQ(finished.size(), kJobs);
    EXPECT_EQ(finished.back(), 0u);
    std::vector<std::size_t> inOrder(kJobs);
    for (std::size_t i = 0; i < kJobs; ++i)
        inOrder[i] = i;
    EXPECT_EQ(delivered, inOrder);
}

TEST(InOrderRunnerTest, NoJobStartsBeyondTheWindow)
{
    for (const std::size_t window : {1u, 2u, 5u}) {
        SCOPED_TRACE(window);
        std::atomic<std::size_t> deliveries{0}, furthest{0};
        std::atomic<bool> beyond{false};
        RunInOrder(
            40, 4, window,
            [&](std::size_t i) {
                // The deliveries counted here never lag the runner's own.
                const std::size_t ahead = i - std::min(i, deliveries.load());
                beyond = beyond || ahead >= window;
                furthest = std::max(furthest.load(), ahead);
                return i;
            },
            [&](std::size_t, std::size_t) {
                // A slow consumer, so that the workers run ahead if they may.
                std::this_thread::sleep_for(std::chrono::microseconds(300));
                ++deliveries;
            });
        EXPECT_FALSE(beyond) << "a job started " << furthest << " places ahead";
        EXPECT_EQ(deliveries, 40u);
    }
}

TEST(InOrderRunnerTest, NoJobsAndOneWorker)
{
    int calls = 0;
    RunInOrder(
        0, 4, 8, [&](std::size_t) { return ++calls; }, [&](std::size_t, int) { ++calls; });
    EXPECT_EQ(calls, 0);

    // One worker runs the jobs in order, one at a time.
    std::vector<std::size_t> started;
    std::vector<std::string> delivered;
    RunInOrder(
        5, 1, 1,
        [&](std::size_t i) {
            started.push_back(i);
            return std::to_string(i);
        },
        [&](std::size_t, std::string result) { delivered.push_back(std::move(result)); });
    EXPECT_EQ(started, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(delivered, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
}

} // namespace
