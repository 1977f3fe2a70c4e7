#include "WorkerPool.h"

#include "Spin.h"
#include "cublas_host_blas.h"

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

// An idle worker polls for new jobs this long before it sleeps: long enough to bridge the
// gap between the launches of one stream (and a host step between them), short enough
// that an idle device gives its cores back at once.
constexpr double kWorkerSpinMicros = 50;
// The launching thread, done with its own share, polls this long for its helpers to
// finish theirs (they are on their last chunk) before it sleeps.
constexpr double kJoinSpinMicros = 100;

// One launch's share-out: calls are taken from `next` by whoever joins.
struct Job {
    const std::function<void(long long)>* body;
    long long count, chunk;
    std::atomic<long long> next;
    unsigned helpersWanted;
    unsigned helpersJoined = 0;             // guarded by the pool's mutex
    std::atomic<unsigned> helpersActive{0};  // joined and not yet done

    void work() {
        for (;;) {
            const long long first = next.fetch_add(chunk, std::memory_order_relaxed);
            if (first >= count) return;
            const long long last = std::min(count, first + chunk);
            for (long long i = first; i < last; ++i) (*body)(i);
        }
    }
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
        unsigned toWake = 0;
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
        }
        for (unsigned i = 0; i < toWake; ++i) wake_.notify_one();
        job.work();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.remove(&job);  // no helper joins it from here on
        }
        const auto finished = [&] { return job.helpersActive.load(std::memory_order_acquire) == 0; };
        if (spinUntil(finished, kJoinSpinMicros, Poll::KeepCore)) return;
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, finished);
    }

private:
    WorkerPool() { claimDeviceCores(); }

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
        for (;;) {
            if (Job* job = jobWantingHelp()) {
                ++job->helpersJoined;
                job->helpersActive.fetch_add(1, std::memory_order_relaxed);
                lock.unlock();
                job->work();
                // The job may be gone once the count reaches zero: only the pool is touched after.
                const bool last = job->helpersActive.fetch_sub(1, std::memory_order_acq_rel) == 1;
                lock.lock();
                if (last) done_.notify_all();
                continue;
            }
            const unsigned long long seen = posted_.load(std::memory_order_relaxed);
            if (spinning_ < maxSpinning()) {
                ++spinning_;
                lock.unlock();
                spinUntil([&] { return posted_.load(std::memory_order_acquire) != seen; }, kWorkerSpinMicros,
                          Poll::YieldCore);
                lock.lock();
                --spinning_;
                if (posted_.load(std::memory_order_relaxed) != seen) continue;
            }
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

void claimDeviceCores() {
    static const bool claimed = [] {
        if (const hostblas::Routines* blas = hostblas::bound()) blas->openblas_set_num_threads(1);
        return true;
    }();
    (void)claimed;
}

void setDeviceThreads(unsigned threads) { WorkerPool::instance().setThreads(threads ? threads : defaultDeviceThreads()); }

unsigned deviceThreads() { return WorkerPool::instance().threads(); }

unsigned threadsFor(double seconds, double serial) {
    const double wanted = std::max(1.0, seconds / serial);
    return static_cast<unsigned>(std::min<double>(deviceThreads(), wanted));
}

}  // namespace gpusim
