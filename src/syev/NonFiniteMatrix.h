// What the symmetric eigensolver drivers give for a matrix whose stored triangle holds a
// NaN or an infinity. Its eigenvalues are undefined: the reduction carries the value
// into every entry it touches, and bisection's comparisons with a NaN all fail, leaving
// finite values that mean nothing. The drivers notice it by the triangle's max-norm and
// report it instead.
#ifndef VEXA_SYEV_NONFINITEMATRIX_H
#define VEXA_SYEV_NONFINITEMATRIX_H

#include "runtime/Types.h"

namespace vexa {

// w(0 ... count-1) := NaN and, unless Z is null, the n x count eigenvectors
// Z := NaN (device arrays); then the data error n + 1, an info no count of unconverged
// elements reaches.
template <class T>
[[noreturn]] void nonFiniteMatrix(int n, int count, RealOf<T>* w, T* Z, int ldz);

}  // namespace vexa

#endif
