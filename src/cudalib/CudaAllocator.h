// Plain device memory: columns and slices packed one after another.
#ifndef VEXA_CUDALIB_CUDAALLOCATOR_H
#define VEXA_CUDALIB_CUDAALLOCATOR_H

#include "cudalib/AllocatorInterface.h"

namespace cudalib {

// Instantiated for float, double, vexa::Complex<float>, vexa::Complex<double>, int,
// unsigned int, float2 and double2.
template <class T>
class CudaAllocator : public ManagedMemoryAllocatorInterface<T> {
public:
    T* allocate(dim3 size) override;
    void deallocate(T* p) override;
    void copyIn(T* dst, const T* src, dim3 size) override;
    void copyInRange(T* dst, const T* src, dim3 size, std::uint64_t start, std::uint64_t count) override;
    void copyIn2D(T* dst, dim3 dstPitch, const T* src, dim3 srcPitch, dim3 extent) override;
    void copyOut(T* dst, const T* src, dim3 size) override;
    void copyOutRange(T* dst, const T* src, dim3 size, std::uint64_t start, std::uint64_t count) override;
    void copyOut2D(T* dst, dim3 dstPitch, const T* src, dim3 srcPitch, dim3 extent) override;
    std::uint64_t leadingDimension(dim3 size) const override { return size.x; }
    void setLeadingDimension(std::uint64_t) override {}
};

}  // namespace cudalib

#endif
