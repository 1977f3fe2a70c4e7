// The panel of the bidiagonal reduction on the GPU (LAPACK's xLABRD): the first nb rows
// and columns of a device matrix are reduced and the matrices X and Y of the trailing
// update A := A - V Y^H - X U are returned. Reflectors, their scalars and every
// intermediate value stay in device memory.
#ifndef VEXA_SVD_LABRD_H
#define VEXA_SVD_LABRD_H

#include "runtime/Types.h"

namespace vexa {

// A (m x n, leading dimension lda), d, e, tauq, taup (nb elements each), X (m x nb,
// ldx >= m) and Y (n x nb, ldy >= n) are device memory; nb <= min(m, n). Upper
// bidiagonal for m >= n, lower otherwise, as xLABRD leaves them; the unit elements of
// the reflector vectors are left in A. Checks nothing and only queues work.
template <class T>
void labrd(int m, int n, int nb, T* A, int lda, RealOf<T>* d, RealOf<T>* e, T* tauq, T* taup, T* X, int ldx, T* Y,
           int ldy);

}  // namespace vexa

#endif
