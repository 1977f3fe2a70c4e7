// The singularity test of the triangular routines: the diagonal of a device matrix is
// read to the host in one strided copy and scanned for an exact zero.
#ifndef VEXA_SOLVERS_ZERODIAGONALCHECK_H
#define VEXA_SOLVERS_ZERODIAGONALCHECK_H

namespace vexa {

// Raises the data error (status 8) with the one-based position of the first exactly
// zero A(k, k), k = 1 ... n, of the n x n device matrix A; reads nothing else.
template <class T>
void checkNonzeroDiagonal(int n, const T* A, int lda);

}  // namespace vexa

#endif
