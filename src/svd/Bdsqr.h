// Singular values and vectors of a real bidiagonal matrix on the device (LAPACK's
// xBDSQR): the implicit QR iteration runs on host copies of d and e; the rotations of
// each sweep go to the GPU in one copy and are applied to U and to the transpose of VT
// there. Without vectors the host's dqds routine computes the values.
#ifndef VEXA_SVD_BDSQR_H
#define VEXA_SVD_BDSQR_H

#include "runtime/Types.h"

namespace vexa {

// Upper-cases *uplo in place, then raises the first failure: uplo not in "UL" -1,
// n < 0 -2, ncvt < 0 -3, nru < 0 -4, ncc < 0 -5, ldvt < 1 or (ncvt > 0 and
// ldvt < max(1, n)) -9, ldu < max(1, nru) -11, ldc < 1 or (ncc > 0 and ldc < max(1, n))
// -13, ncc > 0 status 6; nothing more for n = 0; d null -6, e null with n != 1 -7, vt
// null with ncvt > 0 -8, u null with nru > 0 -10.
void bdsqrCheckArgs(char* uplo, int n, int ncvt, int nru, int ncc, const void* d, const void* e, const void* vt,
                    int ldvt, const void* u, int ldu, const void* c, int ldc);

// B = Q S P^T for the n x n bidiagonal (d, e), upper ('U') or lower ('L'): d receives
// the singular values in decreasing order, VT (n x ncvt) becomes P^T VT and U
// (nru x n) becomes U Q. All arrays are device memory; C is accepted only empty.
// Raises a data error (info = number of nonzero e) when the iteration does not converge.
template <class T>
void bdsqr(char uplo, int n, int ncvt, int nru, int ncc, RealOf<T>* d, RealOf<T>* e, T* vt, int ldvt, T* u, int ldu,
           T* c, int ldc);

}  // namespace vexa

#endif
