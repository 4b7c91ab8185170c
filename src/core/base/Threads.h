#pragma once
// Two hints for threads that hand work to each other in short turns.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

// Where a thread just started runs first. A new thread is often queued
// behind its creator, which keeps its processor busy, for a scheduler tick
// or more while another processor idles; asked to start elsewhere, it runs
// at once, and lifts the restriction itself when it starts. Does nothing
// where there is no other processor or no way to ask.
class ThreadPlacement {
public:
    ThreadPlacement(); // the caller's processors
    // Called by the creator right after starting `thread`.
    void startElsewhere(std::thread& thread) const;
    // Called by the new thread first: every processor the creator had.
    void runAnywhere() const;

private:
    alignas(8) unsigned char m_processors[128] = {};
    bool m_known = false;
};

// Waits up to `most` for `value` to equal `wanted` or `stop` to be set,
// without giving the processor up: a wait of a few hundred microseconds
// costs less awake than the sleep and wake-up it would otherwise take. True
// when it came or the stop was set; the caller sleeps on its condition
// otherwise.
template <typename T>
bool SpinUntil(const std::atomic<T>& value, T wanted, const std::atomic<bool>& stop,
               std::chrono::microseconds most)
{
    const auto until = std::chrono::steady_clock::now() + most;
    for (;;) {
        for (int i = 0; i < 32; ++i) {
            if (value.load(std::memory_order_acquire) == wanted || stop.load(std::memory_order_relaxed))
                return true;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        if (std::chrono::steady_clock::now() >= until)
            return false;
    }
}
