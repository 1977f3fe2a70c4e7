// Pitched device memory: consecutive columns start `pitch` bytes apart. The allocator
// carries the pitch of its one buffer; setLeadingDimension makes it describe storage
// laid out by someone else (a caller's device matrix with leading dimension ld).
#ifndef VEXA_CUDALIB_CUDAPITCHALLOCATOR_H
#define VEXA_CUDALIB_CUDAPITCHALLOCATOR_H

#include "cudalib/AllocatorInterface.h"

namespace cudalib {

// Instantiated for float, double, vexa::Complex<float>, vexa::Complex<double> and int.
template <class T>
class CudaPitchAllocator : public ManagedMemoryAllocatorInterface<T> {
public:
    T* allocate(dim3 size) override;
    void deallocate(T* p) override;
    void copyIn(T* dst, const T* src, dim3 size) override;
    void copyInRange(T* dst, const T* src, dim3 size, std::uint64_t start, std::uint64_t count) override;
    void copyIn2D(T* dst, dim3 dstPitch, const T* src, dim3 srcPitch, dim3 extent) override;
    void copyOut(T* dst, const T* src, dim3 size) override;
    void copyOutRange(T* dst, const T* src, dim3 size, std::uint64_t start, std::uint64_t count) override;
    void copyOut2D(T* dst, dim3 dstPitch, const T* src, dim3 srcPitch, dim3 extent) override;
    // pitch / sizeof(T), whatever the size.
    std::uint64_t leadingDimension(dim3 size) const override;
    void setLeadingDimension(std::uint64_t ld) override;

    // Bytes between the starts of consecutive columns; 0 until allocated or set.
    std::uint64_t pitch() const { return pitch_; }

protected:
    std::uint64_t pitch_ = 0;
};

}  // namespace cudalib

#endif
