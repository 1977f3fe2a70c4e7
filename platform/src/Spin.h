// Bounded busy waiting: a thread that expects what it waits for within microseconds
// polls for it instead of sleeping, which would cost a trip through the scheduler on
// both sides, and sleeps only once the bound has passed. The platform's polling bounds
// are all here.
#ifndef GPUSIM_SPIN_H
#define GPUSIM_SPIN_H

#include <chrono>
#include <thread>
#include <utility>

namespace gpusim {

// A stream's thread with nothing to do polls this long for new work before it sleeps, and
// a thread waiting for stream work to be done polls this long before it sleeps: a launch
// and the synchronisation after it then cost no trip through the scheduler. Kept short:
// on a machine with more runnable threads than cores a poller only delays the thread it
// waits for.
constexpr double kStreamPollMicros = 10;
// A launching thread, done with its own share of a job, polls this long for the device's
// workers to finish theirs (they are on their last chunk) before it sleeps.
constexpr double kJoinPollMicros = 100;
// A device worker done with its share of a job polls this long for the next job before it
// sleeps: the launches of a stream follow each other within microseconds (the first
// block of each runs alone first), and a sleeping worker woken for one may start tens of
// microseconds later on a machine whose idle cores halt.
constexpr double kWorkerPollMicros = 50;
// A poller gives up after this long unless the peer it waits for shows itself running.
constexpr double kPollGraceMicros = 5;
// A yield that returns later than this has let another thread run on the core.
constexpr double kBusyYieldMicros = 20;

using PollClock = std::chrono::steady_clock;

// A span of microseconds on the polling clock.
inline PollClock::duration pollMicros(double us) {
    return std::chrono::duration_cast<PollClock::duration>(std::chrono::duration<double, std::micro>(us));
}

// Tells the core the thread is polling (lets a sibling hyperthread run meanwhile).
inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Polls done() for up to `micros` microseconds; true as soon as it holds, false when the
// time is up first. After the grace, keepPolling() is asked once per round of polls, and
// the poll ends (with done()) when it says no.
template <class Done, class KeepPolling>
bool pollWithin(Done&& done, double micros, KeepPolling&& keepPolling) {
    if (done()) return true;
    if (micros <= 0) return false;
    const auto start = PollClock::now();
    const auto end = start + pollMicros(micros), graceEnd = start + pollMicros(kPollGraceMicros);
    for (;;) {
        // The clock is read once per 32 polls: a read costs about as much as the polls.
        for (int i = 0; i < 32; ++i) {
            cpuRelax();
            if (done()) return true;
        }
        const auto now = PollClock::now();
        if (now >= end) return false;
        if (now >= graceEnd && !keepPolling()) return done();
    }
}

// Polls done() for up to `micros` microseconds, keeping the core; true as soon as it
// holds, false when the time is up first or when, after the grace, peerRunning() says the
// peer is not running. A peer the poller has just woken is often queued on the poller's
// own core (the scheduler places a woken thread near its waker) and could not run while
// it polls.
template <class Done, class PeerRunning>
bool spinUntil(Done&& done, double micros, PeerRunning&& peerRunning) {
    return pollWithin(std::forward<Done>(done), micros, std::forward<PeerRunning>(peerRunning));
}

// Polls done() for up to `micros` microseconds for a thread that polls in case something
// comes (an idle worker), which must not hold up the threads that would bring it: after
// the grace it yields the core between polls, and gives up once a yield has let another
// thread run for long (the machine then has more runnable threads than cores, where a
// poller only loses its turn). True as soon as done() holds.
template <class Done>
bool pollYielding(Done&& done, double micros) {
    return pollWithin(std::forward<Done>(done), micros, [] {
        const auto before = PollClock::now();
        std::this_thread::yield();
        return PollClock::now() - before <= pollMicros(kBusyYieldMicros);
    });
}

// The same for a peer known to be running.
template <class Done>
bool spinUntil(Done&& done, double micros) {
    return spinUntil(std::forward<Done>(done), micros, [] { return true; });
}

}  // namespace gpusim

#endif
