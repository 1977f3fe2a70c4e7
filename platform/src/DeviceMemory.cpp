// Device allocation, release, fill and the memory query.
#include "AddressSpace.h"
#include "ControlState.h"
#include "DeviceFaults.h"
#include "Devices.h"
#include "Executor.h"
#include "SpreadBytes.h"
#include "ThreadState.h"
#include "internal.h"


using namespace gpusim;

namespace {

// Pitch alignment of cudaMallocPitch, in bytes.
constexpr std::size_t kPitchAlignment = 256;

cudaError_t allocate(void** devPtr, std::size_t bytes) {
    if (cudaError_t e = useDevice()) return e;
    cudaError_t injected;
    if (controls().allocation.take(injected)) return injected;
    return allocateDevice(devPtr, bytes, threadState().device);
}

}  // namespace

extern "C" {

// 0 bytes gives a distinct pointer that holds no memory and can be freed.
cudaError_t cudaMalloc(void** devPtr, size_t size) {
    if (!devPtr) return fail(cudaErrorInvalidValue);
    return fail(allocate(devPtr, size));
}

// The pitch is the width rounded up to a multiple of 256 bytes (at least 256).
cudaError_t cudaMallocPitch(void** devPtr, size_t* pitch, size_t width, size_t height) {
    if (!devPtr || !pitch) return fail(cudaErrorInvalidValue);
    if (cudaError_t e = useDevice()) return fail(e);
    if (width > deviceProperties(threadState().device).memPitch) return fail(cudaErrorInvalidValue);
    std::size_t p = width == 0 ? kPitchAlignment : (width + kPitchAlignment - 1) / kPitchAlignment * kPitchAlignment;
    if (height != 0 && p > static_cast<std::size_t>(-1) / height) return fail(cudaErrorMemoryAllocation);
    cudaError_t e = allocate(devPtr, p * height);
    if (e == cudaSuccess) *pitch = p;
    return fail(e);
}

// Freeing waits for all queued work first.
cudaError_t cudaFree(void* devPtr) {
    if (cudaError_t e = useDevice()) return fail(e);
    finishAll();
    if (devPtr == nullptr) return cudaSuccess;
    return fail(freeDevice(devPtr));
}

cudaError_t cudaMemGetInfo(size_t* free, size_t* total) {
    if (!free || !total) return fail(cudaErrorInvalidValue);
    if (cudaError_t e = useDevice()) return fail(e);
    int device = threadState().device;
    std::size_t budget = memoryBudget(device);
    std::size_t used = devices().used[device];
    *total = deviceProperties(device).totalGlobalMem;
    *free = used < budget ? budget - used : 0;
    if (*free > *total) *free = *total;
    return cudaSuccess;
}

// Runs on the null stream; refused once the device has a fault.
cudaError_t cudaMemset(void* devPtr, int value, size_t count) {
    if (cudaError_t e = useDevice()) return fail(e);
    if (cudaError_t e = refusalOfWork()) return fail(e);
    if (count == 0) return cudaSuccess;
    switch (classify(devPtr, count)) {
    case Region::Host: return fail(cudaErrorInvalidValue);
    case Region::BadDevice: return fail(cudaErrorInvalidDevicePointer);
    case Region::Device: break;
    }
    finishAll();
    if (cudaError_t e = deviceFault()) return fail(e);
    fillBytes(static_cast<unsigned char*>(devPtr), value, count);
    controls().memsets.fetch_add(1);
    return cudaSuccess;
}

}
