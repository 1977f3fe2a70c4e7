// Unblocked reduction of a symmetric (Hermitian) device matrix to real tridiagonal
// form, one column at a time, in the order of operations of LAPACK's xHETD2: each
// reflector is generated on the device and applied by a symmetric (Hermitian)
// matrix-vector product, a dot product, an axpy and a rank-2 update. One element (the
// reflector's factor) comes to the host per column.
#ifndef VEXA_SYEV_SYTD2_H
#define VEXA_SYEV_SYTD2_H

#include "runtime/Types.h"

namespace vexa {

// uplo 'U' the upper triangle, any other letter the lower one. d (n), e (n - 1) real,
// tau (n - 1) device arrays; tau is also the work vector of each column. No check.
template <class T>
void sytd2(char uplo, int n, T* A, int lda, RealOf<T>* d, RealOf<T>* e, T* tau);

}  // namespace vexa

#endif
