// Bounded busy waiting: a thread that expects what it waits for within microseconds
// polls for it instead of sleeping, which would cost a trip through the scheduler on
// both sides, and sleeps only once the bound has passed.
#ifndef GPUSIM_SPIN_H
#define GPUSIM_SPIN_H

#include <chrono>
#include <thread>
#include <utility>

namespace gpusim {

// Tells the core the thread is polling (lets a sibling hyperthread run meanwhile).
inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// What a poller does while it polls.
enum class Poll {
    // Keeps its core: for a thread that waits for a peer known to be running. A peer it
    // has just woken is often queued on the poller's own core (the scheduler places a
    // woken thread near its waker), and could not run while it polls: such a poller
    // passes `peerRunning`, and gives up once the peer has not shown itself running
    // within the first microseconds.
    KeepCore,
    // Yields its core between polls once the first microseconds have passed: for an idle
    // thread that polls for work in case some comes, which must not hold up the thread
    // that would issue it. Gives up once a yield has handed the core to another thread
    // for long: the machine then has more runnable threads than cores, where a poller
    // only loses its turn (a sleeper that is woken gets the core back sooner).
    YieldCore,
};

// Polling without yielding the core, or without a sign that the peer runs, lasts at
// most this long.
constexpr double kPollGraceMicros = 5;
// A yield that returns later than this has let another thread run on the core.
constexpr double kBusyYieldMicros = 20;

// Polls done() for up to `micros` microseconds; true as soon as it holds, false when the
// time is up first (or, keeping the core, when the peer is not running after the grace).
template <class Done, class PeerRunning>
bool spinUntil(Done&& done, double micros, Poll poll, PeerRunning&& peerRunning) {
    if (done()) return true;
    if (micros <= 0) return false;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto toDuration = [](double us) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::micro>(us));
    };
    const auto end = start + toDuration(micros), graceEnd = start + toDuration(kPollGraceMicros);
    const auto busyYield = toDuration(kBusyYieldMicros);
    for (;;) {
        // The clock is read once per 32 polls: a read costs about as much as the polls.
        for (int i = 0; i < 32; ++i) {
            cpuRelax();
            if (done()) return true;
        }
        const auto now = Clock::now();
        if (now >= end) return false;
        if (now < graceEnd) continue;
        if (poll == Poll::YieldCore) {
            std::this_thread::yield();
            if (Clock::now() - now > busyYield) return done();
        } else if (!peerRunning())
            return false;
    }
}

template <class Done>
bool spinUntil(Done&& done, double micros, Poll poll) {
    return spinUntil(std::forward<Done>(done), micros, poll, [] { return true; });
}

}  // namespace gpusim

#endif
