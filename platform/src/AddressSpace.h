// Device memory: a large reserved virtual range of its own, pages committed per
// allocation with an uncommitted guard gap after each (freed pages kept for reuse
// outside strict mode), and the registry of live
// allocations that lets every copy, launch and BLAS call tell device from host memory.
#ifndef GPUSIM_ADDRESS_SPACE_H
#define GPUSIM_ADDRESS_SPACE_H

#include "cuda_runtime.h"

#include <cstddef>
#include <cstdint>

namespace gpusim {

// Where a pointer range lies.
enum class Region {
    Host,        // outside the device range
    Device,      // inside one live device allocation
    BadDevice,   // in the device range but not inside one live allocation
};

// Classifies [ptr, ptr + bytes).
Region classify(const void* ptr, std::size_t bytes);

// Reserves (once) and hands out `bytes` on `device`. Fills with 0xFF bytes when poison
// is on, else the memory reads as zeros. Errors are returned, not left pending.
cudaError_t allocateDevice(void** ptr, std::size_t bytes, int device);
// Frees the allocation that starts at ptr; cudaErrorInvalidDevicePointer for anything else.
cudaError_t freeDevice(void* ptr);
// Strict mode: freed pages become inaccessible at once instead of being kept for reuse.
void setStrictMemory(bool on);

}  // namespace gpusim

#endif
