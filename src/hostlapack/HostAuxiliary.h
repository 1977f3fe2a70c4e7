// Small host LAPACK auxiliary routines used element by element by the host-side
// iterations (bidiagonal and tridiagonal QR) and the host matrix copy. Templates over
// the element type T with R = RealOf<T>; those marked "real" exist for float and double
// only. Routines with an info argument map it (positive: data error, negative: status
// 10); the others check nothing.
#ifndef VEXA_HOSTLAPACK_HOSTAUXILIARY_H
#define VEXA_HOSTLAPACK_HOSTAUXILIARY_H

#include "runtime/Types.h"

namespace vexa {

// Copies the upper ('U') or lower ('L') trapezoid, or with any other letter all, of the
// m x n matrix A into B.
template <class T>
void hostLacpy(char uplo, int m, int n, const T* A, int lda, T* B, int ldb);
// Multiplies A (of the storage type `type`) by cto / cfrom without over- or underflow.
template <class T>
void hostLascl(char type, int kl, int ku, RealOf<T> cfrom, RealOf<T> cto, int m, int n, T* A, int lda);
// Eigen-decomposition of the 2 x 2 matrix [a b; conj(b) c]: rt1 the eigenvalue of larger
// absolute value, (cs1, sn1) its unit eigenvector.
template <class T>
void hostLaev2(T a, T b, T c, RealOf<T>* rt1, RealOf<T>* rt2, RealOf<T>* cs1, T* sn1);
// Singular values of the real bidiagonal matrix (d, e) in decreasing order, into d.
// Complex instances work on the real arrays of their precision.
template <class T>
void hostLasq1(int n, RealOf<T>* d, RealOf<T>* e);

// Sorts d increasingly (id 'I') or decreasingly ('D'). Real.
template <class T>
void hostLasrt(char id, int n, T* d);
// Norm ('M', '1', 'O', 'I', 'F', 'E') of the symmetric tridiagonal matrix (d, e). Real.
template <class T>
T hostLanst(char norm, int n, const T* d, const T* e);
// sqrt(x^2 + y^2) without needless overflow. Real.
template <class T>
T hostLapy2(T x, T y);
// Eigenvalues of [a b; b c], rt1 of larger absolute value. Real.
template <class T>
void hostLae2(T a, T b, T c, T* rt1, T* rt2);
// Singular values and singular vectors of the upper triangular [f g; 0 h]. Real.
template <class T>
void hostLasv2(T f, T g, T h, T* ssmin, T* ssmax, T* snr, T* csr, T* snl, T* csl);
// Singular values of the upper triangular [f g; 0 h]. Real.
template <class T>
void hostLas2(T f, T g, T h, T* ssmin, T* ssmax);
// Plane rotation with cs f + sn g = r and cs g - sn f = 0. Real.
template <class T>
void hostLartg(T f, T g, T* cs, T* sn, T* r);
// Eigenvalues of the symmetric tridiagonal matrix (d, e), ascending, into d. Real.
template <class T>
void hostSterf(int n, T* d, T* e);

}  // namespace vexa

#endif
