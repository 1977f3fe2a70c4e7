// Devices, versions and the current device of each host thread.
#include "Devices.h"

#include "DeviceFaults.h"
#include "ForkedChild.h"
#include "ThreadState.h"
#include "internal.h"

#include <cstring>

namespace gpusim {

// Keeps one process-wide table of simulated devices and answers the version, count, property and
// selection calls from it. A thread's chosen device is held in its ThreadState; useDevice() checks
// that choice against the table's count and marks it used, after which cudaSetDevice refuses that
// thread any change. The version, count and property queries each have a failure field in the
// table: a value other than cudaSuccess is returned before the output is written.
cudaDeviceProp defaultProperties() {
    cudaDeviceProp p;
    std::memset(&p, 0, sizeof p);
    std::strncpy(p.name, "Tesla C2050 (simulated)", sizeof p.name - 1);
    // The cast comes before the shift because 4 << 30 is 4294967296, which a 32-bit int cannot
    // hold.
    p.totalGlobalMem = std::size_t(4) << 30;
    p.sharedMemPerBlock = 48 * 1024;
    p.regsPerBlock = 32768;
    p.warpSize = 32;
    p.memPitch = 2147483647;
    p.maxThreadsPerBlock = 1024;
    p.maxThreadsDim[0] = 1024;
    p.maxThreadsDim[1] = 1024;
    p.maxThreadsDim[2] = 64;
    p.maxGridSize[0] = 65535;
    p.maxGridSize[1] = 65535;
    p.maxGridSize[2] = 1;
    p.clockRate = 1150000;
    p.totalConstMem = 64 * 1024;
    p.major = 2;
    p.minor = 0;
    p.textureAlignment = 512;
    p.deviceOverlap = 1;
    p.multiProcessorCount = 14;
    p.kernelExecTimeoutEnabled = 0;
    p.integrated = 0;
    p.canMapHostMemory = 1;
    p.computeMode = 0;
    p.concurrentKernels = 1;
    p.ECCEnabled = 0;
    return p;
}

GenerationLimits generationLimits(int major, int minor) {
    // For major 1 the minor number picks the register count: 1.1 gives 8192, 1.3 gives 16384. Any
    // other major number falls through to the second row.
    if (major == 1) return {512, {512, 512, 64}, 16 * 1024, minor >= 2 ? 16384 : 8192};
    return {1024, {1024, 1024, 64}, 48 * 1024, 32768};
}

// Starts from the default device, so whatever the generation limits don't cover, such as memory
// size, grid size and clock rate, keeps its default value.
cudaDeviceProp propertiesOfCapability(int major, int minor) {
    cudaDeviceProp p = defaultProperties();
    const GenerationLimits limits = generationLimits(major, minor);
    p.major = major;
    p.minor = minor;
    p.maxThreadsPerBlock = limits.threadsPerBlock;
    for (int i = 0; i < 3; ++i) p.maxThreadsDim[i] = limits.threadsDim[i];
    p.sharedMemPerBlock = limits.sharedPerBlock;
    p.regsPerBlock = limits.registersPerBlock;
    if (major == 1) p.concurrentKernels = 0;
    return p;
}

namespace {

DeviceTable* makeTable() {
    // Never destroyed: kernels may be unregistered and memory freed by other
    // libraries' destructors at exit.
    DeviceTable* table = new DeviceTable;
    // The other members have initialisers in the struct; props has none, so it must be filled
    // before the table is handed out.
    for (auto& p : table->props) p = defaultProperties();
    return table;
}

}  // namespace

DeviceTable& devices() {
    static DeviceTable* table = makeTable();
    return *table;
}

void resetDevices() {
    DeviceTable& t = devices();
    for (auto& p : t.props) p = defaultProperties();
    t.count = 1;
    for (auto& b : t.budget) b = 0;
    t.runtimeVersion = 3020;
    t.driverVersion = 3020;
    t.runtimeVersionFailure = cudaSuccess;
    t.driverVersionFailure = cudaSuccess;
    t.deviceCountFailure = cudaSuccess;
    t.propertiesFailure = cudaSuccess;
}

// A budget that was set is returned even if it exceeds the device's memory, so cudaMemGetInfo caps
// the free figure at the total itself.
std::size_t memoryBudget(int device) {
    std::size_t budget = devices().budget[device];
    return budget != 0 ? budget : devices().props[device].totalGlobalMem;
}

cudaError_t useDevice() {
    if (inheritedDevice()) return cudaErrorInitializationError;
    ThreadState& state = threadState();
    int count = devices().count;
    // Tested before the range check, since device 0 with a count of 0 would otherwise be reported
    // as an invalid device.
    if (count == 0) return cudaErrorNoDevice;
    if (state.device < 0 || state.device >= count) return cudaErrorInvalidDevice;
    // Marked only after the checks pass, so a thread whose call failed here can still choose
    // another device.
    state.deviceUsed = true;
    noteDeviceInUse();
    return cudaSuccess;
}

cudaError_t refusalOfWork() {
    if (inheritedDevice()) return cudaErrorInitializationError;
    return deviceFault();
}

int currentDevice() { return threadState().device; }

// at() throws std::out_of_range outside the table's 64 slots, but it does not compare the index
// with the current count.
const cudaDeviceProp& deviceProperties(int device) { return devices().props.at(device); }

}  // namespace gpusim

using namespace gpusim;

extern "C" {

cudaError_t cudaRuntimeGetVersion(int* runtimeVersion) {
    if (!runtimeVersion) return fail(cudaErrorInvalidValue);
    if (cudaError_t e = static_cast<cudaError_t>(devices().runtimeVersionFailure.load())) return fail(e);
    *runtimeVersion = devices().runtimeVersion;
    return cudaSuccess;
}

cudaError_t cudaDriverGetVersion(int* driverVersion) {
    if (!driverVersion) return fail(cudaErrorInvalidValue);
    if (cudaError_t e = static_cast<cudaError_t>(devices().driverVersionFailure.load())) return fail(e);
    *driverVersion = devices().driverVersion;
    return cudaSuccess;
}

// An empty table reports 0 devices with success, so callers see "no hardware".
cudaError_t cudaGetDeviceCount(int* count) {
    if (!count) return fail(cudaErrorInvalidValue);
    if (cudaError_t e = static_cast<cudaError_t>(devices().deviceCountFailure.load())) return fail(e);
    *count = devices().count;
    return cudaSuccess;
}

cudaError_t cudaGetDeviceProperties(struct cudaDeviceProp* prop, int device) {
    if (!prop) return fail(cudaErrorInvalidValue);
    if (cudaError_t e = static_cast<cudaError_t>(devices().propertiesFailure.load())) return fail(e);
    if (device < 0 || device >= devices().count) return fail(cudaErrorInvalidDevice);
    *prop = devices().props[device];
    return cudaSuccess;
}

cudaError_t cudaSetDevice(int device) {
    // The range check comes first, so a bad index gives the invalid-device error even on a thread
    // that has already used its device.
    if (device < 0 || device >= devices().count) return fail(cudaErrorInvalidDevice);
    ThreadState& state = threadState();
    // Selecting the same device again is refused too once it has been used.
    if (state.deviceUsed) return fail(cudaErrorSetOnActiveProcess);
    state.device = device;
    return cudaSuccess;
}

cudaError_t cudaGetDevice(int* device) {
    if (!device) return fail(cudaErrorInvalidValue);
    *device = threadState().device;
    return cudaSuccess;
}

}
