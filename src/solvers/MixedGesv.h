// Mixed-precision general solve (dsgesv, zcgesv): LU in single precision refined to
// double-precision accuracy, on the device.
#ifndef VEXA_SOLVERS_MIXEDGESV_H
#define VEXA_SOLVERS_MIXEDGESV_H

namespace vexa {

// n < 0 -1; nrhs < 0 -2; lda < max(1, n) -4; ldb < max(1, n) -7; ldx < max(1, n) -9;
// nothing more when n or nrhs is 0; a null -3, ipiv null -5, b null -6, x null -8,
// iter null -10 (argument error, status 7).
void dsgesvCheckArgs(int n, int nrhs, const void* a, int lda, const int* ipiv, const void* b, int ldb,
                     const void* x, int ldx, const int* iter);

// X (n x nrhs) := A^-1 B for T = double or Complex<double>, all arrays on the device
// and iter on the host (see MixedRefinement.h for its values). A and ipiv are written
// only on the double-precision path, which leaves A's LU factors and their pivots
// there; after refinement A is unchanged and ipiv holds the single-precision pivots.
template <class T>
void mixedGesv(int n, int nrhs, T* a, int lda, int* ipiv, const T* b, int ldb, T* x, int ldx, int* iter);

}  // namespace vexa

#endif
