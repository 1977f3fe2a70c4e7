// All eigenvalues and, on request, the eigenvectors of a symmetric (Hermitian) device
// matrix, as LAPACK's xSYEV / xHEEV: the matrix scaled into the drivers' safe range
// (the eigenvalues scaled back), two-stage reduction with semi-bandwidth min(n, 32), then
// the QL/QR iteration (eigenvectors) or the GPU bisection (eigenvalues only).
#ifndef VEXA_SYEV_SYEV_H
#define VEXA_SYEV_SYEV_H

#include "runtime/Types.h"

namespace vexa {

// Upper-cases jobz and uplo in place; jobz not in "VN" -1, uplo not in "UL" -2, n < 0
// -3, A null (n > 0) -4, lda < max(1, n) -5, w null (n > 0) -6.
void syevCheckArgs(char* jobz, char* uplo, int n, const void* A, int lda, const void* w);

// w (n) receives the eigenvalues in ascending order; for jobz 'V' A the orthonormal
// eigenvectors, for 'N' what the reduction leaves. A NaN or an infinity in the uplo
// triangle (for complex types: in the real part of a diagonal entry, or anywhere in an
// off-diagonal one) is a data error with info n + 1, raised after w and, for jobz 'V',
// A have been set to NaN.
template <class T>
void syev(char jobz, char uplo, int n, T* A, int lda, RealOf<T>* w);

// The semi-bandwidth of the reduction in the eigensolver drivers.
inline int eigensolverBandwidth(int n) { return n < 32 ? n : 32; }

}  // namespace vexa

#endif
