// The general matrix-vector product on device arrays, y := alpha op(A) x + beta y with
// op(A) = A, A^T or A^H: the argument check shared by every element type, and the
// routine itself. Products without transposition go to the device BLAS; transposed
// products with positive increments run the library's own kernel.
#ifndef VEXA_BLAS_GEMV_H
#define VEXA_BLAS_GEMV_H

namespace vexa {

// Upper-cases trans in place, then raises the argument error of the first failing test:
// trans not one of "NTC" (-1), m < 0 (-2), n < 0 (-3), A null (-5), lda < max(1, m)
// (-6), x null (-7), incx = 0 (-8), y null (-10), incy = 0 (-11). Empty sizes do not
// excuse null arrays; negative increments pass.
void gemvCheckArgs(char& trans, int m, int n, const void* A, int lda, const void* x, int incx, const void* y,
                   int incy);

// x holds n elements for "N" and m otherwise, y the other count; element i of a vector
// with a positive increment inc lies at offset i * inc. Runs gemvCheckArgs, returns
// without work when m or n is 0 or when alpha is 0 and beta is 1, and only queues work.
template <class T>
void gemv(char trans, int m, int n, T alpha, const T* A, int lda, const T* x, int incx, T beta, T* y, int incy);

}  // namespace vexa

#endif
