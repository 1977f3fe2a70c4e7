#include "BlockExecution.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace gpusim {

namespace {

// A launch whose blocks take less than this in all runs on the calling thread: waking
// workers would cost more than it saves. Above it, one more thread joins for every
// further share of this much work, up to the device's threads.
constexpr double kSerialSeconds = 40e-6;

unsigned defaultDeviceThreads() {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return cores > 1 ? cores - 1 : 1;
}

// Worker threads that run the blocks of one launch at a time, together with the
// launching thread. Idle workers sleep on a condition variable rather than spin, so the
// host's threads keep the cores between launches.
class BlockPool {
public:
    static BlockPool& instance() {
        static BlockPool* pool = new BlockPool;  // outlives every launch at exit
        return *pool;
    }

    // Threads a launch may use, the launching thread included.
    unsigned threads() const { return threads_.load(std::memory_order_relaxed); }
    void setThreads(unsigned n) { threads_.store(std::max(1u, n), std::memory_order_relaxed); }

    // Runs body(i) for every i in [first, count) on the calling thread and `helpers`
    // workers, handed out `chunk` at a time. Returns false, having run nothing, when
    // another launch holds the pool.
    bool run(long long first, long long count, long long chunk, unsigned helpers,
             const std::function<void(long long)>& body) {
        std::unique_lock<std::mutex> busy(busy_, std::try_to_lock);
        if (!busy.owns_lock()) return false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            while (workers_.size() < helpers) {
                const unsigned index = static_cast<unsigned>(workers_.size());
                workers_.emplace_back([this, index] { serve(index); });
                workers_.back().detach();
            }
            body_ = &body;
            count_ = count;
            chunk_ = chunk;
            next_.store(first, std::memory_order_relaxed);
            helpers_ = helpers;
            active_ = helpers;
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
    BlockPool() = default;

    // Takes chunks until the launch has none left.
    void work() {
        for (;;) {
            const long long first = next_.fetch_add(chunk_, std::memory_order_relaxed);
            if (first >= count_) return;
            const long long last = std::min(count_, first + chunk_);
            for (long long i = first; i < last; ++i) (*body_)(i);
        }
    }

    // Worker `index` takes part in the launches that ask for more than `index` helpers.
    void serve(unsigned index) {
        unsigned long long seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [&] { return generation_ != seen && index < helpers_; });
                seen = generation_;
            }
            work();
            std::lock_guard<std::mutex> lock(mutex_);
            if (--active_ == 0) done_.notify_one();
        }
    }

    std::atomic<unsigned> threads_{defaultDeviceThreads()};
    std::vector<std::thread> workers_;  // guarded by mutex_
    std::mutex busy_;   // held by the launch that uses the pool
    std::mutex mutex_;  // guards the launch's description and the counters
    std::condition_variable wake_, done_;
    const std::function<void(long long)>* body_ = nullptr;
    long long count_ = 0, chunk_ = 1;
    std::atomic<long long> next_{0};
    unsigned helpers_ = 0, active_ = 0;
    unsigned long long generation_ = 0;
};

}  // namespace

void setDeviceThreads(unsigned threads) { BlockPool::instance().setThreads(threads ? threads : defaultDeviceThreads()); }

unsigned deviceThreads() { return BlockPool::instance().threads(); }

// The first block runs alone and is timed; the launch's work is taken to be that many
// times the blocks, and the rest is spread over as many threads as that work pays for.
void runBlocks(BlockRunner runner, const unsigned char* args, const LaunchShape& shape) {
    const long long gx = shape.grid.x, gy = shape.grid.y;
    const long long blocks = gx * gy * shape.grid.z;
    const std::function<void(long long)> run = [&](long long b) {
        uint3 idx{static_cast<unsigned>(b % gx), static_cast<unsigned>((b / gx) % gy),
                  static_cast<unsigned>(b / (gx * gy))};
        runner(args, shape, idx);
    };
    if (blocks <= 0) return;
    const auto start = std::chrono::steady_clock::now();
    run(0);
    const double first = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rest = first * static_cast<double>(blocks - 1);
    BlockPool& pool = BlockPool::instance();
    const long long wanted = std::min<long long>({static_cast<long long>(pool.threads()), blocks - 1,
                                                  static_cast<long long>(rest / kSerialSeconds)});
    if (wanted >= 2) {
        // Blocks of one launch may differ a lot in work (triangular maps), so they are
        // handed out in small chunks.
        const long long chunk = std::max<long long>(1, (blocks - 1) / (16LL * wanted));
        if (pool.run(1, blocks, chunk, static_cast<unsigned>(wanted - 1), run)) return;
    }
    for (long long b = 1; b < blocks; ++b) run(b);
}

}  // namespace gpusim
