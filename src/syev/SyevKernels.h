// Two element-wise kernels of the tridiagonal reductions, with one launcher each over a
// one-dimensional map (256 threads per block). No driver launches them.
#ifndef VEXA_SYEV_SYEVKERNELS_H
#define VEXA_SYEV_SYEVKERNELS_H

#include "runtime/Types.h"

namespace vexa {

// For the count columns j = first ... first + count - 1 (zero-based) of an upper
// reduction: A(j - 1, j) = e(j - 1) (for j >= 1) and d(j) = Re A(j, j).
template <class T>
void SytrdUpperDiagonalCopy(int first, int count, T* A, int lda, RealOf<T>* d, RealOf<T>* e);

// One column of a WY form: W(row + r, col) = x Y(row + r, col) for r < count.
template <class T>
void GEWYG_L4100(int count, int row, int col, T* W, int ldw, T* Y, int ldy, T x);

}  // namespace vexa

#endif
