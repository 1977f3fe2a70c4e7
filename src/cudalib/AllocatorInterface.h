// The storage policy of a ManagedMemory buffer: obtains and releases its storage and
// moves elements between that storage ("buffer memory") and memory the caller owns.
// The destination comes first in every copy. Sizes are (rows, columns, depth); a pitch
// pair is (line pitch, slice pitch) in elements; an extent is (line length, lines,
// slices). Range starts are logical column-major indices over columns of size.x rows.
#ifndef VEXA_CUDALIB_ALLOCATORINTERFACE_H
#define VEXA_CUDALIB_ALLOCATORINTERFACE_H

#include <cuda_runtime.h>

#include <cstdint>

namespace cudalib {

template <class T>
class ManagedMemoryAllocatorInterface {
public:
    virtual T* allocate(dim3 size) = 0;
    virtual void deallocate(T* p) = 0;
    virtual void copyIn(T* dst, const T* src, dim3 size) = 0;
    virtual void copyInRange(T* dst, const T* src, dim3 size, std::uint64_t start, std::uint64_t count) = 0;
    virtual void copyIn2D(T* dst, dim3 dstPitch, const T* src, dim3 srcPitch, dim3 extent) = 0;
    virtual void copyOut(T* dst, const T* src, dim3 size) = 0;
    virtual void copyOutRange(T* dst, const T* src, dim3 size, std::uint64_t start, std::uint64_t count) = 0;
    virtual void copyOut2D(T* dst, dim3 dstPitch, const T* src, dim3 srcPitch, dim3 extent) = 0;
    virtual std::uint64_t leadingDimension(dim3 size) const = 0;
    virtual void setLeadingDimension(std::uint64_t ld) = 0;

protected:
    // Allocators are held by value in buffer records, never deleted through this type.
    ~ManagedMemoryAllocatorInterface() = default;
};

}  // namespace cudalib

#endif
