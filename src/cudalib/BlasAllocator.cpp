/*
 * Allocates device storage whose columns are padded to a pitch suited to the current device.
 * allocate takes the granularity from that device's compute capability, lets paddedPitch turn the
 * row count into a pitch, then sizes the block from it and records the pitch in bytes.
 */
#include "cudalib/BlasAllocator.h"

#include "cudalib/Copy.h"
#include "cudalib/Sizes.h"
#include "runtime/DeviceTable.h"
#include "runtime/LibraryState.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"

#include <climits>

namespace vexa {

std::uint64_t paddedPitch(std::uint64_t rows, std::uint64_t granularity, std::uint64_t elementSize) {
    const std::uint64_t period = (doublePrecisionSupported() ? 2048 : 1536) / elementSize;
    std::uint64_t p = cudalib::roundUp(rows, granularity);
    // Steps off multiples of the period: with 8-byte elements, a period of 256 and granularity 32,
    // 250 rows round to 256 and become 288.
    if (p % period == 0) p += granularity;
    // The pitch is handed on as an int leading dimension.
    if (p > static_cast<std::uint64_t>(INT_MAX)) cudalib::throwSizeCannotBeServed();
    return p;
}

template <class T>
int currentGranularity() {
    return archGranularity<T>(computeCapability(currentDevice()).code);
}

template <class T>
T* BlasAllocator<T>::allocate(dim3 size) {
    const std::uint64_t p = paddedPitch(size.x, currentGranularity<T>(), sizeof(T));
    // Plain multiplication of the 32-bit dim3 fields could wrap: 65536 x 65536 would give 0.
    const std::size_t bytes =
        cudalib::byteCount(cudalib::checkedProduct(cudalib::checkedProduct(size.y, size.z), p), sizeof(T));
    void* data = nullptr;
    cudalib::CudaErrorCheck check(cudaMalloc(&data, bytes));
    this->pitch_ = p * sizeof(T);
    return static_cast<T*>(data);
}

#define VEXA_INSTANTIATE(T)                 \
    template int currentGranularity<T>(); \
    template class BlasAllocator<T>;
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE)
VEXA_INSTANTIATE(int)
#undef VEXA_INSTANTIATE

}  // namespace vexa
