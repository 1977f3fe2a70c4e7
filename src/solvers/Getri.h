// Inverse of a general matrix from its LU factors, on the device.
#ifndef VEXA_SOLVERS_GETRI_H
#define VEXA_SOLVERS_GETRI_H

#include "runtime/Types.h"

#include <type_traits>

namespace vexa {

// Columns per block of the backward sweep: 64 for the single-precision types, 48 for
// the double-precision ones, whatever the GPU.
template <class T>
inline constexpr int getriBlockSize = std::is_same_v<RealOf<T>, float> ? 64 : 48;

// n < 0 -1; lda < max(1, n) -3; nothing more when n is 0; A null -2; ipiv null -4
// (argument error, status 7).
void getriCheckArgs(int n, const void* a, int lda, const int* ipiv);

// A (n x n, device) := inv(A), from the factors and pivots getrf left in A and ipiv
// (device). A pivot outside 1..n is the argument error -4, raised before any GPU
// work; an exact zero on the diagonal of U is the data error at its position, A
// unchanged.
template <class T>
void getri(int n, T* a, int lda, int* ipiv);

}  // namespace vexa

#endif
