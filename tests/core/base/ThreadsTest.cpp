// The hints for threads that take turns: a thread started elsewhere runs,
// and may then run wherever its creator may; a spin ends when the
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

// Started at once, or given time to run before its creator restricts it (a
// thread that lifted its restriction before it was set stayed bound to the
// other processors), the thread ends up free to run wherever its creator may.
TEST(StartThreadElsewhereTest, TheThreadRunsAndThenRunsWhereverItsCreatorMay)
{
    cpu_set_t creator;
    ASSERT_EQ(sched_getaffinity(0, sizeof creator, &creator), 0);
    for (int start = 0; start < 200; ++start) {
        bool ran = false;
        std::atomic<bool> started{false};
        cpu_set_t afterwards;
        CPU_ZERO(&afterwards);
        const bool delayed = start % 4 == 0;
        std::thread thread = StartThreadElsewhere(
            [&] {
                started.wait(false); // the creator is done with it
                sched_getaffinity(0, sizeof afterwards, &afterwards);
                ran = true;
            },
            [&] {
                if (delayed)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            });
        started = true;
        started.notify_one();
        thread.join();
        ASSERT_TRUE(ran) << "start " << start;
        ASSERT_TRUE(sameProcessors(afterwards, creator)) << "start " << start;
    }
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
