// The hints for threads that take turns: a thread asked to start elsewhere
// runs, and may then run wherever its creator may; a spin ends when the
// value comes, when stopped, or when its time is up.

#include "base/Threads.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <thread>

namespace {

bool sameProcessors(const cpu_set_t& a, const cpu_set_t& b)
{
    return CPU_EQUAL(&a, &b);
}

} // namespace

TEST(ThreadPlacementTest, AThreadStartedElsewhereRunsAndThenRunsWhereverItsCreatorMay)
{
    cpu_set_t creator;
    ASSERT_EQ(sched_getaffinity(0, sizeof creator, &creator), 0);
    const ThreadPlacement placement;
    std::atomic<bool> ran{false};
    cpu_set_t afterwards;
    CPU_ZERO(&afterwards);
    std::thread thread([&] {
        placement.runAnywhere();
        sched_getaffinity(0, sizeof afterwards, &afterwards);
        ran = true;
    });
    placement.startElsewhere(thread);
    thread.join();
    EXPECT_TRUE(ran.load());
    EXPECT_TRUE(sameProcessors(afterwards, creator));
    // The creator itself is left where it was.
    cpu_set_t now;
    ASSERT_EQ(sched_getaffinity(0, sizeof now, &now), 0);
    EXPECT_TRUE(sameProcessors(now, creator));
}

TEST(SpinUntilTest, EndsWhenTheValueComesWhenStoppedOrWhenTheTimeIsUp)
{
    std::atomic<int64_t> value{0};
    std::atomic<bool> stop{false};
    EXPECT_FALSE(SpinUntil(value, int64_t{1}, stop, std::chrono::microseconds(50)));
    std::thread setter([&] { value = 1; });
    EXPECT_TRUE(SpinUntil(value, int64_t{1}, stop, std::chrono::seconds(30)));
    setter.join();
    stop = true;
    EXPECT_TRUE(SpinUntil(value, int64_t{2}, stop, std::chrono::seconds(30)));
}
