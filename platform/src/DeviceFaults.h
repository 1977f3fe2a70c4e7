// Failures of the device's work. Kernel blocks, device BLAS work and stream tasks run
// behind a barrier: an exception they throw becomes a fault of the device and never
// unwinds into the thread that happened to run the work. As on a GPU, the fault is
// sticky: from then on every wait for the device, blocking copy, launch and other new
// work reports a launch failure, on every host thread, until the device is reset
// (cudaThreadExit).
#ifndef GPUSIM_DEVICE_FAULTS_H
#define GPUSIM_DEVICE_FAULTS_H

#include "cuda_runtime.h"

namespace gpusim {

// Records that work on the device failed.
void recordDeviceFault() noexcept;

// cudaErrorLaunchFailure once work on the device has failed, until the device is reset;
// cudaSuccess otherwise.
cudaError_t deviceFault() noexcept;

// Clears the fault: the device's reset.
void clearDeviceFault() noexcept;

// Runs work(); an exception it throws is recorded as a fault of the device. True when the
// work returned normally.
template <class F>
bool runGuarded(F&& work) noexcept {
    try {
        work();
        return true;
    } catch (...) {
        recordDeviceFault();
        return false;
    }
}

}  // namespace gpusim

#endif
