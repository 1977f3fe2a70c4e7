// Small helpers shared by the solver drivers: the address of block (i, j) of a
// column-major matrix, formed in 64 bits, and the exact-zero test of the singularity
// checks.
#ifndef VEXA_SOLVERS_MATRIXVIEW_H
#define VEXA_SOLVERS_MATRIXVIEW_H

#include "runtime/Types.h"

#include <cstddef>

namespace vexa {

// A(i, j), zero-based, of a matrix with leading dimension lda.
template <class T>
T* elementAt(T* A, int lda, int i, int j) {
    return A + static_cast<std::ptrdiff_t>(i) + static_cast<std::ptrdiff_t>(j) * lda;
}

// Exactly zero: -0 counts, NaN does not; a complex number when both parts are.
template <class T>
bool isExactZero(const T& x) {
    if constexpr (isComplex<T>)
        return x.x == RealOf<T>(0) && x.y == RealOf<T>(0);
    else
        return x == T(0);
}

}  // namespace vexa

#endif
