// Host BLAS routines for the host-side steps of the drivers, one template per routine
// over the element type (float, double, Complex<float>, Complex<double>). Letters pass
// unchanged, except trans of TRMM, GEMV, GEMM and HERK, which pass through blasTrans<T>
// (for real types 'C' becomes 'T', for complex types 'T' becomes 'C'). BLAS routines
// have no info: an argument the host routine rejects raises status 10 with minus its
// position, and nothing else is checked.
#ifndef VEXA_HOSTLAPACK_HOSTBLAS_H
#define VEXA_HOSTLAPACK_HOSTBLAS_H

#include <type_traits>

#include "runtime/Types.h"

namespace vexa {

// Unconjugated dot product sum x_i y_i, summed in order in the precision of T; a
// negative increment walks its vector from the far end. Computed here, not by the host.
template <class T>
T hostDot(int n, const T* x, int incx, const T* y, int incy);

template <class T>
void hostTrmv(char uplo, char trans, char diag, int n, const T* A, int lda, T* x, int incx);
template <class T>
void hostTrsm(char side, char uplo, char transa, char diag, int m, int n, T alpha, const T* A, int lda, T* B,
              int ldb);
template <class T>
void hostTrmm(char side, char uplo, char transa, char diag, int m, int n, T alpha, const T* A, int lda, T* B,
              int ldb);
template <class T>
void hostSwap(int n, T* x, int incx, T* y, int incy);
// Real types only; trans passes unchanged.
template <class T>
void hostSyrk(char uplo, char trans, int n, int k, T alpha, const T* A, int lda, T beta, T* C, int ldc);
// HERK for complex types, SYRK for real types.
template <class T>
void hostHerk(char uplo, char trans, int n, int k, RealOf<T> alpha, const T* A, int lda, RealOf<T> beta, T* C,
              int ldc);
// SYR2 for real types, HER2 for complex types.
template <class T>
void hostSyr2(char uplo, int n, T alpha, const T* x, int incx, const T* y, int incy, T* A, int lda);
// SYMV for real types, HEMV for complex types.
template <class T>
void hostSymv(char uplo, int n, T alpha, const T* A, int lda, const T* x, int incx, T beta, T* y, int incy);
template <class T>
void hostScal(int n, T alpha, T* x, int incx);
// A complex vector scaled by a real number (CSSCAL, ZDSCAL); complex T only.
template <class T, class R>
std::enable_if_t<isComplex<T> && std::is_same_v<R, RealOf<T>>> hostScal(int n, R alpha, T* x, int incx);
// One-based index of the first element of largest |x| (|re| + |im| for complex), 0 if n < 1.
template <class T>
int hostIamax(int n, const T* x, int incx);
// A += alpha x y^T, unconjugated for complex types.
template <class T>
void hostGer(int m, int n, T alpha, const T* x, int incx, const T* y, int incy, T* A, int lda);
template <class T>
void hostGemv(char trans, int m, int n, T alpha, const T* A, int lda, const T* x, int incx, T beta, T* y,
              int incy);
template <class T>
void hostGemm(char transa, char transb, int m, int n, int k, T alpha, const T* A, int lda, const T* B, int ldb,
              T beta, T* C, int ldc);
template <class T>
void hostCopy(int n, const T* x, int incx, T* y, int incy);
template <class T>
void hostAxpy(int n, T alpha, const T* x, int incx, T* y, int incy);

}  // namespace vexa

#endif
