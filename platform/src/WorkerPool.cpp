#include "WorkerPool.h"

#include "cublas_host_blas.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace gpusim {

namespace {

unsigned defaultDeviceThreads() {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return cores > 1 ? cores - 1 : 1;
}

// One launch's share-out: calls are taken from `next` by whoever joins.
struct Job {
    const std::function<void(long long)>* body;
    long long count, chunk;
    std::atomic<long long> next;
    unsigned helpersWanted, helpersJoined = 0, helpersActive = 0;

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

// Workers sleep on a condition variable between jobs rather than spin, so the host's
// threads keep the cores while the device is idle. A worker joins the oldest job that
// still wants help; the job's own thread works on it too and waits for its helpers.
class WorkerPool {
public:
    static WorkerPool& instance() {
        static WorkerPool* pool = new WorkerPool;  // outlives every launch at exit
        return *pool;
    }

    unsigned threads() const { return threads_.load(std::memory_order_relaxed); }
    void setThreads(unsigned n) { threads_.store(std::max(1u, n), std::memory_order_relaxed); }

    void run(Job& job) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Enough workers for every thread the device has; they are shared by the jobs.
            while (workers_ < threads() - 1) {
                std::thread([this] { serve(); }).detach();
                ++workers_;
            }
            jobs_.push_back(&job);
        }
        // As many workers as the job asks for; waking every idle one would cost each of
        // them a trip through the scheduler for nothing.
        for (unsigned i = 0; i < job.helpersWanted; ++i) wake_.notify_one();
        job.work();
        std::unique_lock<std::mutex> lock(mutex_);
        jobs_.remove(&job);  // no helper joins it from here on
        done_.wait(lock, [&] { return job.helpersActive == 0; });
    }

private:
    WorkerPool() { claimDeviceCores(); }

    Job* jobWantingHelp() {
        for (Job* job : jobs_)
            if (job->wantsHelp()) return job;
        return nullptr;
    }

    void serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            Job* job = nullptr;
            wake_.wait(lock, [&] { return (job = jobWantingHelp()) != nullptr; });
            ++job->helpersJoined;
            ++job->helpersActive;
            lock.unlock();
            job->work();
            lock.lock();
            if (--job->helpersActive == 0) done_.notify_all();
        }
    }

    std::atomic<unsigned> threads_{defaultDeviceThreads()};
    std::mutex mutex_;  // guards the jobs, their helper counts and the worker count
    std::condition_variable wake_, done_;
    std::list<Job*> jobs_;
    unsigned workers_ = 0;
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
