// Mixed-precision positive definite solve (dsposv, zcposv): Cholesky in single
// precision refined to double-precision accuracy, on the device.
#ifndef VEXA_SOLVERS_MIXEDPOSV_H
#define VEXA_SOLVERS_MIXEDPOSV_H

namespace vexa {

// Upper-cases uplo in place, then: uplo not in "UL" -1; n < 0 -2; nrhs < 0 -3;
// lda < max(1, n) -5; ldb < max(1, n) -7; ldx < max(1, n) -9; nothing more when n or
// nrhs is 0; a null -4, b null -6, x null -8, iter null -10 (argument error, status 7).
void dsposvCheckArgs(char& uplo, int n, int nrhs, const void* a, int lda, const void* b, int ldb, const void* x,
                     int ldx, const int* iter);

// X (n x nrhs) := A^-1 B for T = double or Complex<double>, A symmetric or Hermitian
// positive definite held in its uplo triangle; arrays on the device, iter on the host
// (see MixedRefinement.h for its values). Only the double-precision path writes A (its
// Cholesky factor in the uplo triangle); the other triangle is never read or changed.
template <class T>
void mixedPosv(char uplo, int n, int nrhs, T* a, int lda, const T* b, int ldb, T* x, int ldx, int* iter);

}  // namespace vexa

#endif
