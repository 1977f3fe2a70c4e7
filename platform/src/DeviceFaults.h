// Failures of the device's work. Kernel blocks, device BLAS work and stream tasks run
// behind a barrier: an exception they throw becomes a fault of the device, which the
// next synchronisation with the device reports (as a launch failure), and never unwinds
// into the thread that happened to run the work.
#ifndef GPUSIM_DEVICE_FAULTS_H
#define GPUSIM_DEVICE_FAULTS_H

#include "cuda_runtime.h"

namespace gpusim {

// Records that work on the device failed (the first fault is kept until reported).
void recordDeviceFault() noexcept;

// The fault recorded since the last call, cudaSuccess if none; it is reported once.
cudaError_t takeDeviceFault() noexcept;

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
