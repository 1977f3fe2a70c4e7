// Typed fill of device arrays: every element set to one value of its type. Zero goes
// through the runtime's byte memset, every other value through a kernel.
#ifndef VEXA_CUDALIB_ALGORITHM_H
#define VEXA_CUDALIB_ALGORITHM_H

#include <cuda_runtime.h>

namespace cudalib {

// Launches the fill kernel over count elements of data (default stream, no wait); for
// double2, float2, double, float, int, unsigned int, char and unsigned char. Nothing is
// launched for a count of 0; a refused configuration launches nothing and leaves the
// error pending.
template <class T>
void CudaMemsetType(T* data, T value, unsigned long count);

// Sets the n elements of the device array data to value; for double, float, double2
// and float2. A value whose every component compares equal to zero (negative zero
// included) is one byte memset to 0; anything else, NaN included, the fill kernel.
// Nothing is written for n <= 0. Results stay pending for the caller's closing check.
template <class T>
void fillDevice(T* data, int n, T value);

}  // namespace cudalib

#endif
