// What the parts of the simulated platform share with each other (not with the library).
#ifndef GPUSIM_INTERNAL_H
#define GPUSIM_INTERNAL_H

#include "cuda_runtime.h"

#include <cstddef>
#include <functional>

namespace gpusim {

// Exported from the platform library so that its tests can reach them too.

// Device memory: true when [ptr, ptr + bytes) lies inside one live device allocation.
GPUSIM_API bool isDeviceRange(const void* ptr, std::size_t bytes);
// True when ptr lies in the device address range at all (live or not).
GPUSIM_API bool isDeviceAddress(const void* ptr);

// Work on a stream: run now (eager executor, or the null stream, which first finishes
// the work queued on every stream), or queue it on the stream (deferred executor).
// Returns the error that refused it (also left pending), or cudaSuccess.
GPUSIM_API cudaError_t submit(cudaStream_t stream, std::function<void()> work);

// The calling host thread's pending runtime error: set it unless one is pending already.
GPUSIM_API void setPendingError(cudaError_t error);

// A work buffer of the device's OpenBLAS, and its release, as the device's calls of it take
// and release theirs.
GPUSIM_API void* takeDeviceBlasBuffer();
GPUSIM_API void releaseDeviceBlasBuffer(void* buffer);

// The current device of the calling host thread, and its properties.
GPUSIM_API int currentDevice();
GPUSIM_API const cudaDeviceProp& deviceProperties(int device);

}  // namespace gpusim

#endif
