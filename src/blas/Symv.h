// The symmetric (real types) or Hermitian (complex types) matrix-vector product on
// device arrays, y := alpha A x + beta y with one triangle of A stored. Large products
// on devices of compute capability 2.0 or newer run the library's own pair of kernels;
// every other call goes to the device BLAS as it stands.
#ifndef VEXA_BLAS_SYMV_H
#define VEXA_BLAS_SYMV_H

namespace vexa {

// Order from which the own kernels serve, on devices of capability code 20 or more.
constexpr int kSymvOwnKernelOrder = 1024;

// Upper-cases uplo in place, then raises the first failing test: uplo not one of "UL"
// (argument error -1), A null (-4), lda < max(1, n) (-5), x null (-6), incx <= 0
// (feature not implemented), y null (-9), incy <= 0 (feature not implemented).
void symvCheckArgs(char& uplo, int n, const void* A, int lda, const void* x, int incx, const void* y, int incy);

// Only the triangle named by uplo is read; for complex types the imaginary parts of the
// diagonal are taken as zero. The device BLAS path checks nothing itself (its errors
// stay pending for syncAndCheck); the own path runs symvCheckArgs. Only queues work.
template <class T>
void symv(char uplo, int n, T alpha, const T* A, int lda, const T* x, int incx, T beta, T* y, int incy);

}  // namespace vexa

#endif
