// The device's OpenBLAS (the serial build, linked into the platform) takes each call's
// work buffer from a table that it searches and marks without a lock, since that build
// expects one caller at a time; the device calls it from several workers at once, and two
// calls could take the same buffer. The link wraps its buffer allocation and release
// (--wrap, platform/CMakeLists.txt) so that they run one at a time here.
#include "internal.h"

#include <mutex>

namespace {
std::mutex buffersMutex;
}

extern "C" {

void* __real_blas_memory_alloc(int procpos);
void __real_blas_memory_free(void* buffer);

void* __wrap_blas_memory_alloc(int procpos) {
    std::lock_guard<std::mutex> lock(buffersMutex);
    return __real_blas_memory_alloc(procpos);
}

void __wrap_blas_memory_free(void* buffer) {
    std::lock_guard<std::mutex> lock(buffersMutex);
    __real_blas_memory_free(buffer);
}

}  // extern "C"

namespace gpusim {

void* takeDeviceBlasBuffer() { return __wrap_blas_memory_alloc(0); }
void releaseDeviceBlasBuffer(void* buffer) { __wrap_blas_memory_free(buffer); }

}  // namespace gpusim
