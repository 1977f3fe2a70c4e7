// State set by the test controls and read by the runtime: injected failures, the
// checking mode and the counters.
#ifndef GPUSIM_CONTROL_STATE_H
#define GPUSIM_CONTROL_STATE_H

#include "cuda_runtime.h"

#include <atomic>

namespace gpusim {

// A failure to be returned by the next `count` calls of one kind.
class Injection {
public:
    void arm(int count, int error) {
        error_ = error;
        count_ = count;
    }
    // True (with the error) when this call is to fail.
    bool take(cudaError_t& error) {
        int n = count_.load(std::memory_order_relaxed);
        while (n > 0)
            if (count_.compare_exchange_weak(n, n - 1)) {
                error = static_cast<cudaError_t>(error_.load());
                return true;
            }
        return false;
    }
    bool takeStatus(int& status) {
        cudaError_t e;
        if (!take(e)) return false;
        status = static_cast<int>(e);
        return true;
    }

private:
    std::atomic<int> count_{0};
    std::atomic<int> error_{0};
};

struct ControlState {
    Injection allocation, hostAllocation, copy, configuration, launch;
    std::atomic<bool> poison{false};

    std::atomic<long> launches{0}, refusedLaunches{0}, memsets{0}, allocations{0};
    std::atomic<long> copies[4] = {};           // by cudaMemcpyKind
    std::atomic<long long> bytes[4] = {};       // by cudaMemcpyKind
    std::atomic<long> liveAllocations{0}, liveHostAllocations{0};
    std::atomic<long long> liveBytes{0};
};

ControlState& controls();

inline void countCopy(cudaMemcpyKind kind, unsigned long long bytes) {
    ControlState& c = controls();
    c.copies[kind].fetch_add(1, std::memory_order_relaxed);
    c.bytes[kind].fetch_add(static_cast<long long>(bytes), std::memory_order_relaxed);
}

}  // namespace gpusim

#endif
