// In-place conjugation of device data: a strided vector, a whole matrix, or the lower
// triangle (diagonal included) of a matrix. For the real types conjugation is the
// identity: the plain overloads return at once and launch nothing.
#ifndef VEXA_BASIC_CONJUGATE_H
#define VEXA_BASIC_CONJUGATE_H

#include "runtime/Types.h"

// x[i * incx] = conj(x[i * incx]), i < n; nothing when n < 1 or incx < 1. The real
// instances launch a kernel that changes nothing.
template <class T>
void conjugateVector(int n, T* x, int incx);
void conjugateVector(int n, float* x, int incx);
void conjugateVector(int n, double* x, int incx);

// A = conj(A) for the m x n matrix; complex T; nothing when m, n or lda is below 1.
template <class T>
void conjugateMatrix(int m, int n, T* A, int lda);
void conjugateMatrix(int m, int n, float* A, int lda);
void conjugateMatrix(int m, int n, double* A, int lda);

// A(i, j) = conj(A(i, j)) for i >= j; complex T; nothing when m, n or lda is below 1.
template <class T>
void conjugateMatrixLower(int m, int n, T* A, int lda);
void conjugateMatrixLower(int m, int n, float* A, int lda);
void conjugateMatrixLower(int m, int n, double* A, int lda);

#endif
