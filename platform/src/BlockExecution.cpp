#include "BlockExecution.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace gpusim {

namespace {

// Below this many threads in all a launch runs on the calling thread: spreading it
// would cost more than it saves.
constexpr unsigned long long kSerialThreads = 8192;

// Worker threads that run the blocks of one launch at a time, together with the
// launching thread. Idle workers sleep on a condition variable rather than spin, so the
// host BLAS's own threads keep the cores between launches.
class BlockPool {
public:
    static BlockPool& instance() {
        static BlockPool* pool = new BlockPool;  // outlives every launch at exit
        return *pool;
    }

    unsigned workers() const { return static_cast<unsigned>(threads_.size()); }

    // Runs body(i) for every i in [0, count), handed out `chunk` at a time. Returns false,
    // having run nothing, when another host thread's launch holds the pool.
    bool run(long long count, long long chunk, const std::function<void(long long)>& body) {
        std::unique_lock<std::mutex> busy(busy_, std::try_to_lock);
        if (!busy.owns_lock()) return false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            body_ = &body;
            count_ = count;
            chunk_ = chunk;
            next_.store(0, std::memory_order_relaxed);
            active_ = workers();
            ++generation_;
        }
        wake_.notify_all();
        work();
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return active_ == 0; });
        body_ = nullptr;
        return true;
    }

private:
    BlockPool() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 1; i < cores; ++i) threads_.emplace_back([this] { serve(); });
        for (std::thread& t : threads_) t.detach();
    }

    // Takes chunks until the launch has none left.
    void work() {
        for (;;) {
            const long long first = next_.fetch_add(chunk_, std::memory_order_relaxed);
            if (first >= count_) return;
            const long long last = std::min(count_, first + chunk_);
            for (long long i = first; i < last; ++i) (*body_)(i);
        }
    }

    void serve() {
        unsigned long long seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return generation_ != seen; });
                seen = generation_;
            }
            work();
            std::lock_guard<std::mutex> lock(mutex_);
            if (--active_ == 0) done_.notify_one();
        }
    }

    std::vector<std::thread> threads_;
    std::mutex busy_;   // held by the launch that uses the pool
    std::mutex mutex_;  // guards the launch's description and the counters
    std::condition_variable wake_, done_;
    const std::function<void(long long)>* body_ = nullptr;
    long long count_ = 0, chunk_ = 1;
    std::atomic<long long> next_{0};
    unsigned active_ = 0;
    unsigned long long generation_ = 0;
};

}  // namespace

void runBlocks(BlockRunner runner, const unsigned char* args, const LaunchShape& shape) {
    const long long gx = shape.grid.x, gy = shape.grid.y;
    const long long blocks = gx * gy * shape.grid.z;
    const unsigned long long threads =
        static_cast<unsigned long long>(blocks) * shape.block.x * shape.block.y * shape.block.z;
    const std::function<void(long long)> run = [&](long long b) {
        uint3 idx{static_cast<unsigned>(b % gx), static_cast<unsigned>((b / gx) % gy),
                  static_cast<unsigned>(b / (gx * gy))};
        runner(args, shape, idx);
    };
    BlockPool& pool = BlockPool::instance();
    if (blocks > 1 && threads >= kSerialThreads && pool.workers() > 0) {
        // Blocks of one launch may differ a lot in work (triangular maps), so they are
        // handed out in small chunks.
        const long long chunk = std::max<long long>(1, blocks / (16LL * (pool.workers() + 1)));
        if (pool.run(blocks, chunk, run)) return;
    }
    for (long long b = 0; b < blocks; ++b) run(b);
}

}  // namespace gpusim
