/*
 * Keeps one process-wide flag that any thread's failed work sets and that deviceFault turns into a
 * launch failure until it is cleared.
 */
#include "DeviceFaults.h"

#include <atomic>

namespace gpusim {

namespace {

std::atomic<bool> faulted{false};

}  // namespace

void recordDeviceFault() noexcept { faulted.store(true, std::memory_order_release); }

cudaError_t deviceFault() noexcept {
    return faulted.load(std::memory_order_acquire) ? cudaErrorLaunchFailure : cudaSuccess;
}

void clearDeviceFault() noexcept { faulted.store(false, std::memory_order_release); }

}  // namespace gpusim
