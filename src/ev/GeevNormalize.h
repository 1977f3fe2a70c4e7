// The final normalisation of xGEEV on host eigenvector matrices: every eigenvector gets
// Euclidean norm 1 and its component of largest modulus becomes real.
#ifndef VEXA_EV_GEEVNORMALIZE_H
#define VEXA_EV_GEEVNORMALIZE_H

#include "runtime/Types.h"

#include <type_traits>

namespace vexa {

// Real forms: column i is a real eigenvector when wi(i) = 0; wi(i) > 0 starts a
// conjugate pair V(:, i) +- i V(:, i + 1), whose component k of largest modulus is
// rotated to be real (V(k, i + 1) = 0 exactly); other columns are left alone.
template <class T>
std::enable_if_t<!isComplex<T>> geevNormalizeVectors(int n, const T* wi, T* V, int ldv);

// Complex forms: every column.
template <class T>
std::enable_if_t<isComplex<T>> geevNormalizeVectors(int n, T* V, int ldv);

}  // namespace vexa

#endif
