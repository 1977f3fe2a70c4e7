// Device memory padded to the library's own pitch rule, for the device copies of the
// caller's matrices and the padded work matrices of the drivers: the rows are rounded
// up to the element granularity of the current device, plus one more granule when the
// result is a multiple of the period (2048 bytes, or 1536 without double precision).
#ifndef VEXA_CUDALIB_BLASALLOCATOR_H
#define VEXA_CUDALIB_BLASALLOCATOR_H

#include "cudalib/CudaPitchAllocator.h"

namespace vexa {

// Pitch in elements for `rows` rows of elements of `elementSize` bytes with granularity
// g: the padding rule shared by the allocator and the pitch queries. Throws a memory
// error when the pitch cannot be used as a 32-bit leading dimension.
std::uint64_t paddedPitch(std::uint64_t rows, std::uint64_t granularity, std::uint64_t elementSize);

// Granularity of element type T on the device that is current now.
template <class T>
int currentGranularity();

// Instantiated for float, double, vexa::Complex<float>, vexa::Complex<double> and int.
template <class T>
class BlasAllocator : public cudalib::CudaPitchAllocator<T> {
public:
    T* allocate(dim3 size) override;
};

}  // namespace vexa

#endif
