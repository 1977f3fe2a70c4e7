// Scaled sum of two device matrices with real factors, either operand read transposed:
// C = alpha op(A) + beta op(B). The first letter applies to A and C together, the
// second to B; only 'T' transposes (any other letter, lower case included, does not).
#ifndef VEXA_BASIC_MADD_H
#define VEXA_BASIC_MADD_H

#include "runtime/Types.h"

// Nothing is checked; nothing is launched when m < 1 or n < 1. In the untransposed
// form C may be the same matrix as A or B.
template <class T>
void MADD(char transa, char transb, int m, int n, vexa::RealOf<T> alpha, const T* A, int lda, vexa::RealOf<T> beta,
          const T* B, int ldb, T* C, int ldc);

#endif
