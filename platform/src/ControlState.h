// State set by the test controls and read by the runtime: injected failures, the
// checking mode and the counters.
#ifndef GPUSIM_CONTROL_STATE_H
#define GPUSIM_CONTROL_STATE_H

#include "cuda_runtime.h"
#include "gpusim_control.h"

#include <atomic>
#include <mutex>

namespace gpusim {

// Failures to be returned by calls of one kind: `count` calls in a row fail, after
// `skip` calls that go through. Every call that reaches the check is counted, so a test
// can learn how many calls of a kind an operation makes and then fail each in turn.
class Injection {
public:
    // A `count` of 0 or an error of cudaSuccess clears the injection.
    void arm(long skip, long count, int error) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (count <= 0 || error == 0) skip = count = 0;
        skip_ = skip < 0 ? 0 : skip;
        count_ = count;
        error_ = error;
        armed_.store(count_ > 0, std::memory_order_release);
    }
    void clear() { arm(0, 0, 0); }
    // Counts the call; true (with the error) when it is to fail.
    bool takeCode(int& error) {
        seen_.fetch_add(1, std::memory_order_relaxed);
        if (!armed_.load(std::memory_order_acquire)) return false;
        std::lock_guard<std::mutex> lock(mutex_);
        if (count_ == 0) return false;
        if (skip_ > 0) {
            --skip_;
            return false;
        }
        error = error_;
        if (--count_ == 0) armed_.store(false, std::memory_order_release);
        return true;
    }
    bool take(cudaError_t& error) {
        int code;
        if (!takeCode(code)) return false;
        error = static_cast<cudaError_t>(code);
        return true;
    }
    long seen() const { return seen_.load(std::memory_order_relaxed); }
    void resetSeen() { seen_.store(0, std::memory_order_relaxed); }

private:
    std::mutex mutex_;
    std::atomic<bool> armed_{false};
    std::atomic<long> seen_{0};
    long skip_ = 0, count_ = 0;  // guarded by mutex_
    int error_ = 0;               // guarded by mutex_
};

struct ControlState {
    Injection allocation, hostAllocation, copy, configuration, launch, deviceBlas;
    Injection* injection(int kind);
    std::atomic<bool> poison{false};

    std::atomic<long> launches{0}, refusedLaunches{0}, memsets{0}, allocations{0};
    std::atomic<long> copies[4] = {};           // by cudaMemcpyKind
    std::atomic<long long> bytes[4] = {};       // by cudaMemcpyKind
    std::atomic<long> liveAllocations{0}, liveHostAllocations{0};
    std::atomic<long long> liveBytes{0};
};

ControlState& controls();

// Whether a test set a hook at the points where threads of the runtime wait for each other
// (control::setWaitHook); reachWaitPoint calls it, to be called outside every lock.
bool hasWaitHook();
void reachWaitPoint(control::WaitPoint point, cudaStream_t stream);

inline void countCopy(cudaMemcpyKind kind, unsigned long long bytes) {
    ControlState& c = controls();
    c.copies[kind].fetch_add(1, std::memory_order_relaxed);
    c.bytes[kind].fetch_add(static_cast<long long>(bytes), std::memory_order_relaxed);
}

}  // namespace gpusim

#endif
