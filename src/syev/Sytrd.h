// One-stage reduction of a symmetric (Hermitian) device matrix to real tridiagonal
// form, Q^H A Q = T, with the contract of LAPACK's xSYTRD (xHETRD): panels of 32
// columns reduced on the GPU, each followed by one rank-2k update of the rest, and the
// last block of at most 32 columns reduced unblocked.
#ifndef VEXA_SYEV_SYTRD_H
#define VEXA_SYEV_SYTRD_H

#include "runtime/Types.h"

namespace vexa {

// Upper-cases uplo in place; uplo not in "UL" -1, n < 0 -2, A null (n > 0) -3,
// lda < max(1, n) -4, d null (n > 0) -5, e null (n >= 2) -6, tau null (n >= 2) -7.
void sytrdCheckArgs(char& uplo, int n, const void* A, int lda, const void* d, const void* e, const void* tau);

// A (n x n), d (n), e (n - 1), tau (n - 1) in device memory.
template <class T>
void sytrd(char uplo, int n, T* A, int lda, RealOf<T>* d, RealOf<T>* e, T* tau);

}  // namespace vexa

#endif
