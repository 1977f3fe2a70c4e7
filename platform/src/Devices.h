// The device table, the versions and the calling thread's use of its device.
#ifndef GPUSIM_DEVICES_H
#define GPUSIM_DEVICES_H

#include "cuda_runtime.h"

#include <array>
#include <atomic>
#include <cstddef>

namespace gpusim {

constexpr int kMaxDevices = 64;

struct DeviceTable {
    std::array<cudaDeviceProp, kMaxDevices> props;
    std::atomic<int> count{1};
    // Memory budget per device; 0 means the device's totalGlobalMem.
    std::array<std::atomic<std::size_t>, kMaxDevices> budget{};
    // Bytes allocated per device.
    std::array<std::atomic<std::size_t>, kMaxDevices> used{};
    std::atomic<int> runtimeVersion{3020};
    std::atomic<int> driverVersion{3020};
    std::atomic<int> runtimeVersionFailure{cudaSuccess};
    std::atomic<int> driverVersionFailure{cudaSuccess};
    std::atomic<int> deviceCountFailure{cudaSuccess};
    std::atomic<int> propertiesFailure{cudaSuccess};
};

DeviceTable& devices();
cudaDeviceProp defaultProperties();

// The resource limits of a compute capability's generation: 1.x has 512 threads per
// block (512 x 512 x 64) and 16 KB of shared memory, 2.x 1024 (1024 x 1024 x 64) and 48 KB.
struct GenerationLimits {
    int threadsPerBlock;
    int threadsDim[3];
    std::size_t sharedPerBlock;
    int registersPerBlock;
};
GenerationLimits generationLimits(int major, int minor);
// The default device with the capability and limits of major.minor.
cudaDeviceProp propertiesOfCapability(int major, int minor);
// Restores the default table and versions (budgets too; usage is left as it is).
void resetDevices();

std::size_t memoryBudget(int device);

// For a call that touches the device: checks that the calling thread's current device
// exists and marks it used (from then on cudaSetDevice is refused). Returns the error
// without leaving it pending; in a child forked after the device was in use, the
// initialisation error (ForkedChild.h).
cudaError_t useDevice();

// For a call that gives the device new work: the error that refuses it (the
// initialisation error in a forked child, the device's fault, DeviceFaults.h), or
// cudaSuccess. Leaves nothing pending.
cudaError_t refusalOfWork();

}  // namespace gpusim

#endif
