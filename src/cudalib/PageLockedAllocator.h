// Page-locked host memory: the host panel buffers of the hybrid drivers. Both sides of
// its copies are host memory.
#ifndef VEXA_CUDALIB_PAGELOCKEDALLOCATOR_H
#define VEXA_CUDALIB_PAGELOCKEDALLOCATOR_H

#include "cudalib/AllocatorInterface.h"

namespace cudalib {

// Instantiated for float, double, vexa::Complex<float> and vexa::Complex<double>.
template <class T>
class PageLockedAllocator : public ManagedMemoryAllocatorInterface<T> {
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
