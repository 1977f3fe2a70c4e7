// Selected eigenvalues and, on request, eigenvectors of a symmetric (Hermitian) device
// matrix, as LAPACK's xSYEVX / xHEEVX: all, those in (vl, vu], or those with indices
// il ... iu. The matrix is scaled into the drivers' safe range (with the window and the
// tolerance; the eigenvalues are scaled back). Two-stage reduction; eigenvalues by GPU
// bisection (or by the QL/QR iteration when all eigenpairs are wanted); selected
// eigenvectors by inverse iteration on the host, on each block the tridiagonal matrix
// splits into, transformed back on the GPU.
#ifndef VEXA_SYEV_SYEVX_H
#define VEXA_SYEV_SYEVX_H

#include "runtime/Types.h"

namespace vexa {

// Upper-cases the letters in place; jobz not in "VN" -1, range not in "AVI" -2, uplo not
// in "UL" -3, n < 0 -4, A null (n > 0) -5, lda < max(1, n) -6, range 'V', n > 0 and
// vl >= vu -8, range 'I' and il outside [1, max(1, n)] -9, range 'I' and iu outside
// [min(n, il), n] -10, m null -12, w null (n > 0) -13, jobz 'V', n > 0 and Z null -14
// or ldz < n -15, jobz 'V' and ifail null -16.
template <class T>
void syevxCheckArgs(char* jobz, char* range, char* uplo, int n, const T* A, int lda, RealOf<T> vl, RealOf<T> vu, int il,
                    int iu, RealOf<T> abstol, const int* m, const RealOf<T>* w, const T* Z, int ldz,
                    const int* ifail);

// m is a host pointer; the arrays are device memory. With eigenvectors an abstol looser
// than ulp times the tridiagonal form's norm is tightened to that, as inverse iteration
// needs it. w(0 ... *m-1) ascending; for jobz
// 'V' Z the eigenvectors and ifail the indices of those that did not converge (all zero
// for range 'A'). Eigenvectors that fail to converge are a data error raised after
// every result has been written. A NaN or an infinity in the uplo triangle (as syev
// reads it) is the data error n + 1, raised after *m has been set to n for range 'A',
// iu - il + 1 for 'I' and 0 for 'V' (a window's count is unknown), w(0 ... *m-1) and, for
// jobz 'V', the *m columns of Z to NaN and ifail to zero.
template <class T>
void syevx(char jobz, char range, char uplo, int n, T* A, int lda, RealOf<T> vl, RealOf<T> vu, int il, int iu,
           RealOf<T> abstol, int* m, RealOf<T>* w, T* Z, int ldz, int* ifail);

}  // namespace vexa

#endif
