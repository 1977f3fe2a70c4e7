#include "WorkerPool.h"

#include "Spin.h"

#include <algorithm>
#include <atomic>
#include <chrono>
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

// An idle worker polls for new jobs until this long has passed without a job or the
// start of a launch that may bring one: long enough to bridge the gap between the
// launches of one stream (and a host step between them), short enough that an idle
// device gives its cores back at once.
constexpr double kWorkerSpinMicros = 50;
// The launching thread, done with its own share, polls this long for its helpers to
// finish theirs (they are on their last chunk) before it sleeps.
constexpr double kJoinSpinMicros = 100;
// A polling worker that has not joined a job this long after it was posted is not running
// (the machine has more runnable threads than cores): sleepers are woken in its place.
constexpr double kLateHelperMicros = 10;

// Launches started so far that may post a job: polling workers watch it too.
std::atomic<unsigned long long> launchesStarted{0};

// One launch's share-out: calls are taken from `next` by whoever joins.
struct Job {
    const std::function<void(long long)>* body;
    long long count, chunk;
    std::atomic<long long> next;
    unsigned helpersWanted;
    // Guarded by the pool's mutex: helpers joined, and those of them that had slept.
    unsigned helpersJoined = 0, wokenJoined = 0;
    std::atomic<unsigned> helpersActive{0};  // joined and not yet done

    // Runs chunks until none is left, calling betweenChunks() after each.
    template <class Between>
    void work(Between&& betweenChunks) {
        for (;;) {
            const long long first = next.fetch_add(chunk, std::memory_order_relaxed);
            if (first >= count) return;
            const long long last = std::min(count, first + chunk);
            for (long long i = first; i < last; ++i) (*body)(i);
            betweenChunks();
        }
    }
    void work() { work([] {}); }
    bool wantsHelp() const { return helpersJoined < helpersWanted && next.load(std::memory_order_relaxed) < count; }
};

// A worker joins the oldest job that still wants help; the job's own thread works on it
// too and waits for its helpers. Idle workers poll for a new job for a while, as many of
// them as leave a core to the host's calling thread and one to the launching thread, and
// then sleep on a condition variable: a launch wakes only as many sleepers as it wants
// helpers beyond those polling, and its thread is told once, when its last helper is done.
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
            if (job.helpersWanted > spinning_) toWake = std::min(job.helpersWanted - spinning_, sleeping_);
            sleepersSeen = sleeping_;
        }
        wake(toWake, sleepersSeen);
        // Once, if the helpers counted on polling have not come, sleepers are woken instead.
        bool checked = toWake >= job.helpersWanted;
        const auto posted = std::chrono::steady_clock::now();
        job.work([&] {
            if (checked || std::chrono::steady_clock::now() - posted < lateHelper()) return;
            checked = true;
            wakeMissing(job, toWake);
        });
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.remove(&job);  // no helper joins it from here on
        }
        const auto finished = [&] { return job.helpersActive.load(std::memory_order_acquire) == 0; };
        if (spinUntil(finished, kJoinSpinMicros, Poll::KeepCore)) return;
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, finished);
    }

    bool help() {
        Job* job;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            job = jobWantingHelp();
            if (!job) return false;
            join(*job);
        }
        job->work();
        leave(*job);
        return true;
    }

    unsigned long long posted() const { return posted_.load(std::memory_order_acquire); }

private:
    WorkerPool() = default;

    // With the mutex held: a helper joins the job.
    static void join(Job& job) {
        ++job.helpersJoined;
        job.helpersActive.fetch_add(1, std::memory_order_relaxed);
    }

    // A helper is done with the job: the last one tells the job's thread. The job may be
    // gone once the count reaches zero, so only the pool is touched after.
    void leave(Job& job) {
        if (job.helpersActive.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
        std::lock_guard<std::mutex> lock(mutex_);
        done_.notify_all();
    }

    static std::chrono::steady_clock::duration micros(double us) {
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double, std::micro>(us));
    }
    static std::chrono::steady_clock::duration lateHelper() { return micros(kLateHelperMicros); }
    static std::chrono::steady_clock::duration workerSpin() { return micros(kWorkerSpinMicros); }

    // Wakes n of the `sleepers` sleeping workers; all of them take one call.
    void wake(unsigned n, unsigned sleepers) {
        if (n > 0 && n == sleepers)
            wake_.notify_all();
        else
            for (unsigned i = 0; i < n; ++i) wake_.notify_one();
    }

    // Wakes sleepers for the helpers of a job still short of them, beyond the `woken`
    // sleepers that were woken for it and have not joined yet.
    void wakeMissing(const Job& job, unsigned woken) {
        unsigned n = 0, sleepers = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!job.wantsHelp()) return;
            const unsigned coming = job.helpersJoined + (woken - std::min(woken, job.wokenJoined));
            if (coming < job.helpersWanted) n = std::min(job.helpersWanted - coming, sleeping_);
            sleepers = sleeping_;
        }
        wake(n, sleepers);
    }

    Job* jobWantingHelp() {
        for (Job* job : jobs_)
            if (job->wantsHelp()) return job;
        return nullptr;
    }

    // Workers allowed to poll at once: the cores beyond the host's calling thread and the
    // launching thread.
    unsigned maxSpinning() const {
        const unsigned cores = usableCores();
        return cores > 2 ? cores - 2 : 0;
    }

    void serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        bool slept = false;  // since the last job joined
        for (;;) {
            if (Job* job = jobWantingHelp()) {
                join(*job);
                if (slept) ++job->wokenJoined;
                slept = false;
                lock.unlock();
                job->work();
                leave(*job);
                lock.lock();
                continue;
            }
            const unsigned long long seen = posted_.load(std::memory_order_relaxed);
            const unsigned long long starts = launchesStarted.load(std::memory_order_relaxed);
            if (spinning_ < maxSpinning()) {
                ++spinning_;
                lock.unlock();
                const auto pollStart = std::chrono::steady_clock::now();
                spinUntil([&] { return posted_.load(std::memory_order_acquire) != seen; }, kWorkerSpinMicros,
                          Poll::YieldCore);
                // Cut short: other threads want the core.
                const bool cutShort = std::chrono::steady_clock::now() - pollStart < workerSpin();
                lock.lock();
                --spinning_;
                // A launch started meanwhile: it may post a job once it has timed its first block.
                if (posted_.load(std::memory_order_relaxed) != seen ||
                    (!cutShort && launchesStarted.load(std::memory_order_relaxed) != starts))
                    continue;
            }
            ++sleeping_;
            wake_.wait(lock);
            --sleeping_;
            slept = true;
        }
    }

    std::atomic<unsigned> threads_{defaultDeviceThreads()};
    // Guards the jobs, their helper counts and the worker, polling and sleeping counts.
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::list<Job*> jobs_;
    std::atomic<unsigned long long> posted_{0};  // jobs posted so far: what polling workers watch
    unsigned workers_ = 0, spinning_ = 0, sleeping_ = 0;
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

bool helpDevice() { return WorkerPool::instance().help(); }

unsigned long long jobsPosted() { return WorkerPool::instance().posted(); }

void launchStarts() { launchesStarted.fetch_add(1, std::memory_order_relaxed); }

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

namespace {

unsigned threadsUpTo(unsigned most, double seconds, double serial) {
    const double wanted = std::max(1.0, seconds / serial);
    return static_cast<unsigned>(std::min<double>(most, wanted));
}

}  // namespace

unsigned threadsFor(double seconds, double serial) { return threadsUpTo(deviceThreads(), seconds, serial); }

unsigned threadsWithWaiterFor(double seconds, double serial) {
    return threadsUpTo(deviceThreads() + 1, seconds, serial);
}

}  // namespace gpusim
