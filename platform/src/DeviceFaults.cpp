#include "DeviceFaults.h"

#include <atomic>

namespace gpusim {

namespace {

std::atomic<int> fault{cudaSuccess};

}  // namespace

void recordDeviceFault() noexcept {
    int none = cudaSuccess;
    fault.compare_exchange_strong(none, cudaErrorLaunchFailure, std::memory_order_acq_rel);
}

cudaError_t takeDeviceFault() noexcept {
    return static_cast<cudaError_t>(fault.exchange(cudaSuccess, std::memory_order_acq_rel));
}

}  // namespace gpusim
