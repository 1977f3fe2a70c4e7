// Reduction of a general device matrix to bidiagonal form B = Q^H A P (LAPACK's xGEBRD),
// hybrid: blocks of nb rows and columns reduced on the GPU by labrd, each followed by
// two matrix products on the trailing matrix; the last 1 to nb positions on the host.
#ifndef VEXA_SVD_GEBRD_H
#define VEXA_SVD_GEBRD_H

#include "runtime/Types.h"

namespace vexa {

// Raises status 7 with info -1 (m < 0), -2 (n < 0), -3 (A null, min(m, n) > 0),
// -4 (lda < max(1, m)), -5 (d null), -6 (e null and min(m, n) >= 2), -7 (tauq null),
// -8 (taup null); the pointer tests only when min(m, n) > 0.
void gebrdCheckArgs(int m, int n, const void* A, int lda, const void* d, const void* e, const void* tauq,
                    const void* taup);

// A (m x n, device) is overwritten by B and the reflectors as by xGEBRD: upper
// bidiagonal for m >= n, lower otherwise. d (min(m, n)) and e (min(m, n) - 1, may be
// null when that is 0) are real, tauq and taup (min(m, n)) the reflectors' factors.
template <class T>
void gebrd(int m, int n, T* A, int lda, RealOf<T>* d, RealOf<T>* e, T* tauq, T* taup);

}  // namespace vexa

#endif
