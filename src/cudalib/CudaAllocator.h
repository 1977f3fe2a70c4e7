// Plain device memory: columns and slices packed one after another.
#ifndef VEXA_CUDALIB_CUDAALLOCATOR_H
#define VEXA_CUDALIB_CUDAALLOCATOR_H

#include "cudalib/PackedAllocator.h"

namespace cudalib {

// Device memory through the CUDA runtime.
extern const PackedSpace kDeviceSpace;

template <class T>
class CudaAllocator : public PackedAllocator<T, kDeviceSpace> {};

}  // namespace cudalib

#endif
