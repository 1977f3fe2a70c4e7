// The device BLAS as one overload set per routine over the library's element types.
// Arguments keep the device BLAS's order; complex scalars and pointers are handed over
// as its float2/double2 types, which share vexa::Complex's layout (a null pointer stays
// null). herk and her2k of a real type are the symmetric routines, and symm of a
// complex type is the Hermitian product (hemm). Nothing here checks, synchronises or
// reads a status: a failed call leaves its status pending for the entry point's closing
// check.
#ifndef VEXA_CUDALIB_DEVICEBLAS_H
#define VEXA_CUDALIB_DEVICEBLAS_H

#include "runtime/Types.h"

#include <cublas.h>

namespace vexa {
namespace cublasCall {

// ---- Type mapping ----------------------------------------------------------------

template <class T>
struct DeviceType { using type = T; };
template <>
struct DeviceType<Complex<float>> { using type = cuComplex; };
template <>
struct DeviceType<Complex<double>> { using type = cuDoubleComplex; };
template <class T>
using DeviceOf = typename DeviceType<T>::type;

inline float scalar(float a) { return a; }
inline double scalar(double a) { return a; }
inline cuComplex scalar(const Complex<float>& a) { return make_cuComplex(a.x, a.y); }
inline cuDoubleComplex scalar(const Complex<double>& a) { return make_cuDoubleComplex(a.x, a.y); }

template <class T>
DeviceOf<T>* pointer(T* a) { return reinterpret_cast<DeviceOf<T>*>(a); }
template <class T>
const DeviceOf<T>* pointer(const T* a) { return reinterpret_cast<const DeviceOf<T>*>(a); }

// Applies MACRO(T, name) to each element type with the device BLAS routine of its letter.
#define VEXA_DEVICE_BLAS_OVERLOADS(MACRO, s, d, c, z) \
    MACRO(float, s)                                   \
    MACRO(double, d)                                  \
    MACRO(Complex<float>, c)                          \
    MACRO(Complex<double>, z)

// ---- Level 1 -----------------------------------------------------------------------

// x <-> y
#define VEXA_DEVICE_SWAP(T, fn)                                        \
    inline void swap(int n, T* x, int incx, T* y, int incy) {          \
        fn(n, pointer(x), incx, pointer(y), incy);                     \
    }
VEXA_DEVICE_BLAS_OVERLOADS(VEXA_DEVICE_SWAP, cublasSswap, cublasDswap, cublasCswap, cublasZswap)
#undef VEXA_DEVICE_SWAP

// y := x
#define VEXA_DEVICE_COPY(T, fn)                                        \
    inline void copy(int n, const T* x, int incx, T* y, int incy) {    \
        fn(n, pointer(x), incx, pointer(y), incy);                     \
    }
VEXA_DEVICE_BLAS_OVERLOADS(VEXA_DEVICE_COPY, cublasScopy, cublasDcopy, cublasCcopy, cublasZcopy)
#undef VEXA_DEVICE_COPY

// y := alpha x + y
#define VEXA_DEVICE_AXPY(T, fn)                                               \
    inline void axpy(int n, T alpha, const T* x, int incx, T* y, int incy) {  \
        fn(n, scalar(alpha), pointer(x), incx, pointer(y), incy);             \
    }
VEXA_DEVICE_BLAS_OVERLOADS(VEXA_DEVICE_AXPY, cublasSaxpy, cublasDaxpy, cublasCaxpy, cublasZaxpy)
#undef VEXA_DEVICE_AXPY

// x := alpha x (a complex alpha for the complex types)
#define VEXA_DEVICE_SCAL(T, fn)                                  \
    inline void scal(int n, T alpha, T* x, int incx) {           \
        fn(n, scalar(alpha), pointer(x), incx);                  \
    }
VEXA_DEVICE_BLAS_OVERLOADS(VEXA_DEVICE_SCAL, cublasSscal, cublasDscal, cublasCscal, cublasZscal)
#undef VEXA_DEVICE_SCAL

// x^H y (x^T y for the real types), read back on the host
inline float dotc(int n, const float* x, int incx, const float* y, int incy) { return cublasSdot(n, x, incx, y, incy); }
inline double dotc(int n, const double* x, int incx, const double* y, int incy) {
    return cublasDdot(n, x, incx, y, incy);
}
inline Complex<float> dotc(int n, const Complex<float>* x, int incx, const Complex<float>* y, int incy) {
    const cuComplex r = cublasCdotc(n, pointer(x), incx, pointer(y), incy);
    return Complex<float>(r.x, r.y);
}
inline Complex<double> dotc(int n, const Complex<double>* x, int incx, const Complex<double>* y, int incy) {
    const cuDoubleComplex r = cublasZdotc(n, pointer(x), incx, pointer(y), incy);
    return Complex<double>(r.x, r.y);
}

// (x, y) := (c x + s y, c y - s x) with a real rotation, also for the complex types
#define VEXA_DEVICE_ROT(T, fn)                                                              \
    inline void rot(int n, T* x, int incx, T* y, int incy, RealOf<T> c, RealOf<T> s) {      \
        fn(n, pointer(x), incx, pointer(y), incy, c, s);                                    \
    }
VEXA_DEVICE_BLAS_OVERLOADS(VEXA_DEVICE_ROT, cublasSrot, cublasDrot, cublasCsrot, cublasZdrot)
#undef VEXA_DEVICE_ROT

// x := alpha x with a real alpha for the complex types
inline void scal(int n, float alpha, Complex<float>* x, int incx) { cublasCsscal(n, alpha, pointer(x), incx); }
inline void scal(int n, double alpha, Complex<double>* x, int incx) { cublasZdscal(n, alpha, pointer(x), incx); }

// ---- Level 2 -----------------------------------------------------------------------

// y := alpha op(A) x + beta y
#define VEXA_DEVICE_GEMV(T, fn)                                                                               \
    inline void gemv(char trans, int m, int n, T alpha, const T* a, int lda, const T* x, int incx, T beta, T* y, \
                     int incy) {                                                                              \
        fn(trans, m, n, scalar(alpha), pointer(a), lda, pointer(x), incx, scalar(beta), pointer(y), incy);    \
    }
VEXA_DEVICE_BLAS_OVERLOADS(VEXA_DEVICE_GEMV, cublasSgemv, cublasDgemv, cublasCgemv, cublasZgemv)
#undef VEXA_DEVICE_GEMV

// y := alpha A x + beta y, A symmetric (real types) or Hermitian (complex types) from one triangle
#define VEXA_DEVICE_SYMV(T, fn)                                                                                  \
    inline void symv(char uplo, int n, T alpha, const T* a, int lda, const T* x, int incx, T beta, T* y, int incy) { \
        fn(uplo, n, scalar(alpha), pointer(a), lda, pointer(x), incx, scalar(beta), pointer(y), incy);           \
    }
VEXA_DEVICE_BLAS_OVERLOADS(VEXA_DEVICE_SYMV, cublasSsymv, cublasDsymv, cublasChemv, cublasZhemv)
#undef VEXA_DEVICE_SYMV

// x := op(A) x, A triangular
#define VEXA_DEVICE_TRMV(T, fn)                                                                           \
    inline void trmv(char uplo, char trans, char diag, int n, const T* a, int lda, T* x, int incx) {      \
        fn(uplo, trans, diag, n, pointer(a), lda, pointer(x), incx);                                      \
    }
VEXA_DEVICE_BLAS_OVERLOADS(VEXA_DEVICE_TRMV, cublasStrmv, cublasDtrmv, cublasCtrmv, cublasZtrmv)
#undef VEXA_DEVICE_TRMV

// A := A + alpha x y^H + conj(alpha) y x^H on the uplo triangle (syr2 for the real types)
#define VEXA_DEVICE_HER2(T, fn)                                                                                 \
    inline void her2(char uplo, int n, T alpha, const T* x, int incx, const T* y, int incy, T* a, int lda) {    \
        fn(uplo, n, scalar(alpha), pointer(x), incx, pointer(y), incy, pointer(a), lda);                        \
    }
VEXA_DEVICE_BLAS_OVERLOADS(VEXA_DEVICE_HER2, cublasSsyr2, cublasDsyr2, cublasCher2, cublasZher2)
#undef VEXA_DEVICE_HER2

// A := A + alpha x y^H (y^T for the real types)
#define VEXA_DEVICE_GERC(T, fn)                                                                                 \
    inline void gerc(int m, int n, T alpha, const T* x, int incx, const T* y, int incy, T* a, int lda) {        \
        fn(m, n, scalar(alpha), pointer(x), incx, pointer(y), incy, pointer(a), lda);                           \
    }
VEXA_DEVICE_BLAS_OVERLOADS(VEXA_DEVICE_GERC, cublasSger, cublasDger, cublasCgerc, cublasZgerc)
#undef VEXA_DEVICE_GERC

// A := A + alpha x y^T, unconjugated also for the complex types
#define VEXA_DEVICE_GERU(T, fn)                                                                                 \
    inline void geru(int m, int n, T alpha, const T* x, int incx, const T* y, int incy, T* a, int lda) {        \
        fn(m, n, scalar(alpha), pointer(x), incx, pointer(y), incy, pointer(a), lda);                           \
    }
VEXA_DEVICE_BLAS_OVERLOADS(VEXA_DEVICE_GERU, cublasSger, cublasDger, cublasCgeru, cublasZgeru)
#undef VEXA_DEVICE_GERU

// x := op(A)^-1 x, A a triangular band matrix with k off-diagonals
#define VEXA_DEVICE_TBSV(T, fn)                                                                                 \
    inline void tbsv(char uplo, char trans, char diag, int n, int k, const T* a, int lda, T* x, int incx) {     \
        fn(uplo, trans, diag, n, k, pointer(a), lda, pointer(x), incx);                                         \
    }
VEXA_DEVICE_BLAS_OVERLOADS(VEXA_DEVICE_TBSV, cublasStbsv, cublasDtbsv, cublasCtbsv, cublasZtbsv)
#undef VEXA_DEVICE_TBSV

// ---- Level 3 -----------------------------------------------------------------------

// C := alpha op(A) op(B) + beta C
#define VEXA_DEVICE_GEMM(T, fn)                                                                                \
    inline void gemm(char ta, char tb, int m, int n, int k, T alpha, const T* a, int lda, const T* b, int ldb, \
                     T beta, T* c, int ldc) {                                                                  \
        fn(ta, tb, m, n, k, scalar(alpha), pointer(a), lda, pointer(b), ldb, scalar(beta), pointer(c), ldc);   \
    }
VEXA_DEVICE_BLAS_OVERLOADS(VEXA_DEVICE_GEMM, cublasSgemm, cublasDgemm, cublasCgemm, cublasZgemm)
#undef VEXA_DEVICE_GEMM

// C := alpha A B + beta C (or alpha B A), A symmetric (real types) or Hermitian (complex types)
#define VEXA_DEVICE_SYMM(T, fn)                                                                                  \
    inline void symm(char side, char uplo, int m, int n, T alpha, const T* a, int lda, const T* b, int ldb,      \
                     T beta, T* c, int ldc) {                                                                    \
        fn(side, uplo, m, n, scalar(alpha), pointer(a), lda, pointer(b), ldb, scalar(beta), pointer(c), ldc);    \
    }
VEXA_DEVICE_BLAS_OVERLOADS(VEXA_DEVICE_SYMM, cublasSsymm, cublasDsymm, cublasChemm, cublasZhemm)
#undef VEXA_DEVICE_SYMM

// Complex-symmetric rank-k update for the complex types.
#define VEXA_DEVICE_SYRK(T, fn)                                                                                  \
    inline void syrk(char uplo, char trans, int n, int k, T alpha, const T* a, int lda, T beta, T* c, int ldc) { \
        fn(uplo, trans, n, k, scalar(alpha), pointer(a), lda, scalar(beta), pointer(c), ldc);                    \
    }
VEXA_DEVICE_BLAS_OVERLOADS(VEXA_DEVICE_SYRK, cublasSsyrk, cublasDsyrk, cublasCsyrk, cublasZsyrk)
#undef VEXA_DEVICE_SYRK

// Hermitian rank-k update with real alpha and beta.
#define VEXA_DEVICE_HERK(T, fn)                                                                                   \
    inline void herk(char uplo, char trans, int n, int k, RealOf<T> alpha, const T* a, int lda, RealOf<T> beta,   \
                     T* c, int ldc) {                                                                             \
        fn(uplo, trans, n, k, alpha, pointer(a), lda, beta, pointer(c), ldc);                                     \
    }
VEXA_DEVICE_BLAS_OVERLOADS(VEXA_DEVICE_HERK, cublasSsyrk, cublasDsyrk, cublasCherk, cublasZherk)
#undef VEXA_DEVICE_HERK

// Hermitian rank-2k update with complex alpha and real beta.
#define VEXA_DEVICE_HER2K(T, fn)                                                                                  \
    inline void her2k(char uplo, char trans, int n, int k, T alpha, const T* a, int lda, const T* b, int ldb,     \
                      RealOf<T> beta, T* c, int ldc) {                                                            \
        fn(uplo, trans, n, k, scalar(alpha), pointer(a), lda, pointer(b), ldb, beta, pointer(c), ldc);            \
    }
VEXA_DEVICE_BLAS_OVERLOADS(VEXA_DEVICE_HER2K, cublasSsyr2k, cublasDsyr2k, cublasCher2k, cublasZher2k)
#undef VEXA_DEVICE_HER2K

// B := alpha op(A) B or alpha B op(A) (trmm), and the solve with op(A) (trsm)
#define VEXA_DEVICE_TRIANGULAR(T, fn, name)                                                                        \
    inline void name(char side, char uplo, char transa, char diag, int m, int n, T alpha, const T* a, int lda,    \
                     T* b, int ldb) {                                                                             \
        fn(side, uplo, transa, diag, m, n, scalar(alpha), pointer(a), lda, pointer(b), ldb);                      \
    }
#define VEXA_DEVICE_TRMM(T, fn) VEXA_DEVICE_TRIANGULAR(T, fn, trmm)
#define VEXA_DEVICE_TRSM(T, fn) VEXA_DEVICE_TRIANGULAR(T, fn, trsm)
VEXA_DEVICE_BLAS_OVERLOADS(VEXA_DEVICE_TRMM, cublasStrmm, cublasDtrmm, cublasCtrmm, cublasZtrmm)
VEXA_DEVICE_BLAS_OVERLOADS(VEXA_DEVICE_TRSM, cublasStrsm, cublasDtrsm, cublasCtrsm, cublasZtrsm)
#undef VEXA_DEVICE_TRMM
#undef VEXA_DEVICE_TRSM
#undef VEXA_DEVICE_TRIANGULAR

#undef VEXA_DEVICE_BLAS_OVERLOADS

}  // namespace cublasCall
}  // namespace vexa

#endif
