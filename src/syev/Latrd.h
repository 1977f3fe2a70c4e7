// One panel of the blocked tridiagonal reduction on the GPU, in the order of operations
// of LAPACK's xLATRD: reduces NB rows and columns of the N x N matrix A (the last NB for
// uplo 'U', the first NB for 'L'), writes their e and tau, and returns in W (N x NB)
// what the rank-2k update of the rest of the matrix needs.
#ifndef VEXA_SYEV_LATRD_H
#define VEXA_SYEV_LATRD_H

#include "runtime/Types.h"

namespace vexa {

template <class T>
void latrd(char uplo, int N, int NB, T* A, int lda, RealOf<T>* e, T* tau, T* W, int ldw);

}  // namespace vexa

#endif
