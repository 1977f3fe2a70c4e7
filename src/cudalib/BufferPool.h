// Per-thread pools of device work buffers and of single device scalars. Buffers are
// kept between calls, separately for each calling thread (by kernel thread id) and each
// element type; a handed-out buffer is busy while any handle to it lives and idle again
// when the last one goes. There is no release operation for one buffer. A thread's idle
// buffers go when it releases them, when it ends, and when the library shuts down.
#ifndef VEXA_CUDALIB_BUFFERPOOL_H
#define VEXA_CUDALIB_BUFFERPOOL_H

#include "cudalib/CudaAllocator.h"
#include "cudalib/ManagedMemory.h"

namespace cudalib {

// Work buffers of at least a requested number of elements. A thread's first request
// seeds its pool with five buffers; later requests take the smallest idle buffer that
// is large enough, or allocate one that stays in the pool. When an allocation fails,
// the idle buffers of this type that belong to the thread or to threads that have ended
// are dropped and the allocation tried again.
// T: int, float, double, vexa::Complex<float>, vexa::Complex<double>.
template <class T>
class DeviceBufferPool {
public:
    using Buffer = ManagedMemory<T, CudaAllocator>;

    // A buffer of at least max(n, the type's minimum request) elements, contents
    // undefined; empty for n = 0. Throws std::runtime_error("Memory Pool: bad
    // request") for n < 0 and CudaMemoryException when no device memory can be found.
    static Buffer acquire(int n);
    // A buffer for a constant request at or below the type's minimum request.
    static Buffer acquireMinimum();
};

// Single device elements, views into one 32-element device array per thread and type;
// at most 32 held at once. T: float, double, vexa::Complex<float>, vexa::Complex<double>.
template <class T>
class DeviceScalarPool {
public:
    using Scalar = ManagedMemory<T, CudaAllocator>;

    // Throws std::runtime_error("MemoryPool: empty") when 32 are already held.
    static Scalar acquire();
};

// Drops the calling thread's idle buffers and scalars of every type; a scalar array
// goes when none of its scalars is held. Called with the initialisation mutex held.
void freeThreadBuffers();

// Drops the idle buffers and scalars of every thread; the last shut-down calls it.
void freeAllThreadBuffers();

}  // namespace cudalib

#endif
