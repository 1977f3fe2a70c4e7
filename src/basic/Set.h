// Fills of device memory with the constant V (0 or 1) of an element type: one element,
// a strided vector, an m x n matrix, or the strict triangle on one side of the diagonal
// with an optional diagonal. Complex values are (V, 0). Each launcher queues one kernel
// on the default stream and returns; nothing is checked and nothing is raised.
#ifndef VEXA_BASIC_SET_H
#define VEXA_BASIC_SET_H

#include <type_traits>

// x[0] = V.
template <int V, class T>
void SetSingle(T* x);

// x[k * incx] = V for k < n; nothing when n < 1 or incx < 1.
template <int V, class T>
void SetVector(int n, T* x, int incx);

// A(i, j) = V for i < m, j < n; nothing when m < 1, n < 1 or lda < 1.
template <int V, class T>
void SetMatrix(int m, int n, T* A, int lda);

// Within the m x n block: uplo 'U' sets the elements below the diagonal to zero (the
// block becomes upper triangular), any other letter the elements above it. diag 'U'
// writes one on the diagonal, 'Z' zero, any other letter leaves it. Letters are taken
// as given (no case folding). Nothing when m < 1, n < 1 or lda < 1.
template <int V, class T, std::enable_if_t<V == 0, int> = 0>
void SetTriangularMatrix(char uplo, char diag, int m, int n, T* A, int lda);

// The same with the value one and a unit diagonal.
template <int V, class T, std::enable_if_t<V == 1, int> = 0>
void SetTriangularMatrix(char uplo, int m, int n, T* A, int lda);

#endif
