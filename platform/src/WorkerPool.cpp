#include "WorkerPool.h"

#include "DeviceFaults.h"
#include "Spin.h"
#include "WorkCost.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace gpusim {

namespace {

unsigned defaultDeviceThreads() {
    const unsigned cores = usableCores();
    return cores > 1 ? cores - 1 : 1;
}

// One launch's share-out: calls are taken from `next` by whoever joins.
struct Job {
    const std::function<void(long long)>* body;
    long long count, chunk;
    std::atomic<long long> next;
    unsigned helpersWanted;
    unsigned helpersJoined = 0;              // guarded by the pool's mutex
    std::atomic<unsigned> helpersActive{0};  // joined and not yet done

    // Runs chunks until none is left. A call that throws ends the share-out.
    void work() {
        for (;;) {
            const long long first = next.fetch_add(chunk, std::memory_order_relaxed);
            if (first >= count) return;
            const long long last = std::min(count, first + chunk);
            if (!runGuarded([&] {
                    for (long long i = first; i < last; ++i) (*body)(i);
                }))
                next.store(count, std::memory_order_relaxed);
        }
    }
    bool wantsHelp() const { return helpersJoined < helpersWanted && next.load(std::memory_order_relaxed) < count; }
};

// A worker joins the oldest job that still wants help; the job's own thread works on it
// too and waits for its helpers. A worker done with a job polls for the next for a while
// (kWorkerPollMicros; as many at once as leave a core to the host's thread and one to the
// launching thread), then sleeps on a condition variable, so an idle device burns no CPU:
// a launch wakes as many sleepers as it wants helpers beyond those polling, and its thread
// is told once, when its last helper is done. Only the device's own workers join jobs: a
// host thread that waits for the device never runs another launch's blocks.
class WorkerPool {
public:
    static WorkerPool& instance() {
        static WorkerPool* pool = new WorkerPool;  // outlives every launch at exit
        return *pool;
    }

    unsigned threads() const { return threads_.load(std::memory_order_relaxed); }
    void setThreads(unsigned n) { threads_.store(std::max(1u, n), std::memory_order_relaxed); }

    void run(Job& job) {
        unsigned toWake = 0, sleepersSeen = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Enough workers for every thread the device has; they are shared by the jobs.
            while (workers_ < threads() - 1) {
                std::thread([this] { serve(); }).detach();
                ++workers_;
            }
            jobs_.push_back(&job);
            posted_.fetch_add(1, std::memory_order_release);
            if (job.helpersWanted > polling_) toWake = std::min(job.helpersWanted - polling_, sleeping_);
            sleepersSeen = sleeping_;
        }
        wake(toWake, sleepersSeen);
        job.work();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.remove(&job);  // no helper joins it from here on
        }
        const auto finished = [&] { return job.helpersActive.load(std::memory_order_acquire) == 0; };
        if (spinUntil(finished, kJoinPollMicros)) return;
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, finished);
    }

private:
    WorkerPool() = default;

    // A helper is done with the job: the last one tells the job's thread. The job may be
    // gone once the count reaches zero, so only the pool is touched after.
    void leave(Job& job) {
        if (job.helpersActive.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
        std::lock_guard<std::mutex> lock(mutex_);
        done_.notify_all();
    }

    // Wakes n of the `sleepers` sleeping workers; all of them take one call.
    void wake(unsigned n, unsigned sleepers) {
        if (n > 0 && n == sleepers)
            wake_.notify_all();
        else
            for (unsigned i = 0; i < n; ++i) wake_.notify_one();
    }

    Job* jobWantingHelp() {
        for (Job* job : jobs_)
            if (job->wantsHelp()) return job;
        return nullptr;
    }

    // Workers allowed to poll at once: the cores beyond the host's thread and the
    // launching thread.
    static unsigned maxPolling() {
        const unsigned cores = usableCores();
        return cores > 2 ? cores - 2 : 0;
    }

    void serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        bool helped = false;  // since the last poll
        for (;;) {
            if (Job* job = jobWantingHelp()) {
                ++job->helpersJoined;
                job->helpersActive.fetch_add(1, std::memory_order_relaxed);
                lock.unlock();
                job->work();
                leave(*job);
                lock.lock();
                helped = true;
                continue;
            }
            if (helped && polling_ < maxPolling()) {
                helped = false;
                ++polling_;
                const unsigned long long seen = posted_.load(std::memory_order_relaxed);
                lock.unlock();
                pollYielding([&] { return posted_.load(std::memory_order_acquire) != seen; }, kWorkerPollMicros);
                lock.lock();
                --polling_;
                continue;
            }
            helped = false;
            ++sleeping_;
            wake_.wait(lock);
            --sleeping_;
        }
    }

    std::atomic<unsigned> threads_{defaultDeviceThreads()};
    // Guards the jobs, their helper counts and the worker, polling and sleeping counts.
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::list<Job*> jobs_;
    std::atomic<unsigned long long> posted_{0};  // jobs posted so far: what polling workers watch
    unsigned workers_ = 0, polling_ = 0, sleeping_ = 0;
};

}  // namespace

void runOnDevice(long long first, long long count, long long chunk, unsigned helpers,
                 const std::function<void(long long)>& body) {
    if (first >= count) return;
    if (helpers == 0) {
        for (long long i = first; i < count; ++i) body(i);
        return;
    }
    Job job{&body, count, std::max(1LL, chunk), {first}, helpers};
    WorkerPool::instance().run(job);
}

unsigned usableCores() {
    static const unsigned cores = [] {
#ifdef __linux__
        cpu_set_t set;
        if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
            return static_cast<unsigned>(CPU_COUNT(&set));
#endif
        return std::max(1u, std::thread::hardware_concurrency());
    }();
    return cores;
}

void setDeviceThreads(unsigned threads) { WorkerPool::instance().setThreads(threads ? threads : defaultDeviceThreads()); }

unsigned deviceThreads() { return WorkerPool::instance().threads(); }

unsigned threadsFor(double seconds) {
    const double wanted = std::max(1.0, seconds / leastThreadSeconds());
    return static_cast<unsigned>(std::min<double>(deviceThreads(), wanted));
}

}  // namespace gpusim
