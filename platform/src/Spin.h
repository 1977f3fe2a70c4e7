// Bounded busy waiting: a thread that expects what it waits for within microseconds
// polls for it instead of sleeping, which would cost a trip through the scheduler on
// both sides, and sleeps only once the bound has passed. The platform's polling bounds
// are all here.
#ifndef GPUSIM_SPIN_H
#define GPUSIM_SPIN_H

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

namespace gpusim {

// A stream's thread with nothing to do polls this long for new work before it sleeps, and
// a thread waiting for stream work to be done polls this long before it sleeps: a launch
// and the synchronisation after it then cost no trip through the scheduler. Kept short:
// on a machine with more runnable threads than cores a poller only delays the thread it
// waits for. The waiting thread skips its poll while such polls ran out of late
// (PollRecord).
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

// Tells the core the thread is polling (lets a sibling hyperthread run meanwhile).
inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// How a poll ended: what it waited for came, the time was up, or the peer it waited for
// was not running.
enum class PollEnd { Met, TimeUp, PeerIdle };

// Polls done() for up to `micros` microseconds, keeping the core, until it holds, the time
// is up, or, after the grace, peerRunning() says the peer is not running. A peer the
// poller has just woken is often queued on the poller's own core (the scheduler places a
// woken thread near its waker) and could not run while it polls.
template <class Done, class PeerRunning>
PollEnd poll(Done&& done, double micros, PeerRunning&& peerRunning) {
    if (done()) return PollEnd::Met;
    if (micros <= 0) return PollEnd::TimeUp;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto toDuration = [](double us) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::micro>(us));
    };
    const auto end = start + toDuration(micros), graceEnd = start + toDuration(kPollGraceMicros);
    for (;;) {
        // The clock is read once per 32 polls: a read costs about as much as the polls.
        for (int i = 0; i < 32; ++i) {
            cpuRelax();
            if (done()) return PollEnd::Met;
        }
        const auto now = Clock::now();
        if (now >= end) return PollEnd::TimeUp;
        if (now >= graceEnd && !peerRunning()) return PollEnd::PeerIdle;
    }
}

// Polls as above; true as soon as done() holds, false when the poll ends without it.
template <class Done, class PeerRunning>
bool spinUntil(Done&& done, double micros, PeerRunning&& peerRunning) {
    return poll(std::forward<Done>(done), micros, std::forward<PeerRunning>(peerRunning)) == PollEnd::Met;
}

// Polls done() for up to `micros` microseconds for a thread that polls in case something
// comes (an idle worker), which must not hold up the threads that would bring it: after
// the grace it yields the core between polls, and gives up once a yield has let another
// thread run for long (the machine then has more runnable threads than cores, where a
// poller only loses its turn). True as soon as done() holds.
template <class Done>
bool pollYielding(Done&& done, double micros) {
    if (done()) return true;
    using Clock = std::chrono::steady_clock;
    const auto toDuration = [](double us) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::micro>(us));
    };
    const auto start = Clock::now();
    const auto end = start + toDuration(micros), graceEnd = start + toDuration(kPollGraceMicros);
    const auto busyYield = toDuration(kBusyYieldMicros);
    for (;;) {
        for (int i = 0; i < 32; ++i) {
            cpuRelax();
            if (done()) return true;
        }
        const auto now = Clock::now();
        if (now >= end) return false;
        if (now < graceEnd) continue;
        std::this_thread::yield();
        if (Clock::now() - now > busyYield) return done();
    }
}

// Whether polling pays for one kind of wait, learnt from the waits before: a poll that ran
// out cost its whole bound for nothing, so after one the next waits of the kind sleep at
// once, twice as many after each further miss (1, 2, 4, ... up to kMostSkippedPolls); a
// poll that is met starts over; one that ended because the peer was not running (it had
// yet to get a core) says nothing of the work's length and changes nothing. Waits that
// always outlast the bound (device work of more than microseconds between
// synchronisations) then poll once in 17, so a program that synchronises after each call
// does not burn a core polling while the device works.
// Shared between threads without a lock: a count lost to a race only shifts one poll.
class PollRecord {
public:
    static constexpr unsigned kMostSkippedPolls = 16;

    bool worthPolling() {
        const unsigned skip = skip_.load(std::memory_order_relaxed);
        if (skip == 0) return true;
        skip_.store(skip - 1, std::memory_order_relaxed);
        return false;
    }
    void polled(bool met) {
        const unsigned last = missed_.load(std::memory_order_relaxed);
        if (met && last == 0) return;  // the usual case writes nothing
        const unsigned next = met ? 0 : std::min(kMostSkippedPolls, std::max(1u, 2 * last));
        missed_.store(next, std::memory_order_relaxed);
        skip_.store(next, std::memory_order_relaxed);
    }

private:
    std::atomic<unsigned> skip_{0}, missed_{0};  // waits left to sleep at once; the last skip count
};

// The same for a peer known to be running.
template <class Done>
bool spinUntil(Done&& done, double micros) {
    return spinUntil(std::forward<Done>(done), micros, [] { return true; });
}

// spinUntil for a kind of wait whose polls `record` keeps: no poll when recent ones ran out.
template <class Done, class PeerRunning>
bool spinUntil(PollRecord& record, Done&& done, double micros, PeerRunning&& peerRunning) {
    if (done()) return true;
    if (!record.worthPolling()) return false;
    const PollEnd end = poll(std::forward<Done>(done), micros, std::forward<PeerRunning>(peerRunning));
    if (end != PollEnd::PeerIdle) record.polled(end == PollEnd::Met);
    return end == PollEnd::Met;
}

}  // namespace gpusim

#endif
