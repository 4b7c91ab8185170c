#pragma once
// Two hints for threads that hand work to each other in short turns.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

// Starts `body` on a new thread that runs first on a processor other than
// the caller's, then wherever the caller may. A new thread is often queued
// behind its creator, which keeps its processor busy, for a scheduler tick or
// more while another processor idles; started elsewhere, it runs at once.
// The new thread lifts the restriction only after it was set, so it never
// stays bound to the other processors. Where there is no other processor or
// no way to ask, a plain thread. Throws what std::thread throws.
// `beforePlacing`, when given, runs in the caller between the start and the
// placement (a test's way of letting the new thread run first).
std::thread StartThreadElsewhere(std::function<void()> body, const std::function<void()>& beforePlacing = {});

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
