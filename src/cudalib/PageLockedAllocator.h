// Page-locked host memory: the host panel buffers of the hybrid drivers. Both sides of
// its copies are host memory.
#ifndef VEXA_CUDALIB_PAGELOCKEDALLOCATOR_H
#define VEXA_CUDALIB_PAGELOCKEDALLOCATOR_H

#include "cudalib/PackedAllocator.h"

namespace cudalib {

// Page-locked host memory through the CUDA runtime; its copies are plain host copies.
extern const PackedSpace kPageLockedSpace;

template <class T>
class PageLockedAllocator : public PackedAllocator<T, kPageLockedSpace> {};

}  // namespace cudalib

#endif
