// The device BLAS level-3 routines of the rank-k, rank-2k and triangular layer, one
// overload set per routine chosen by the element type. Arguments keep the device BLAS
// order; complex scalars and pointers are handed over as the device BLAS's float2 and
// double2 types, which share the layout of vexa::Complex.
//
// herk and her2k of a real type are the symmetric routines (for them 'C' means the
// transpose). Nothing here checks, synchronises or reads a status: a failed call leaves
// its status pending for the entry point's closing check.
#ifndef VEXA_BLAS_LEVEL3CUBLAS_H
#define VEXA_BLAS_LEVEL3CUBLAS_H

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

// ---- Routines --------------------------------------------------------------------

#define VEXA_CUBLAS_GEMM(T, fn)                                                                         \
    inline void gemm(char ta, char tb, int m, int n, int k, T alpha, const T* a, int lda, const T* b, int ldb, \
                     T beta, T* c, int ldc) {                                                           \
        fn(ta, tb, m, n, k, scalar(alpha), pointer(a), lda, pointer(b), ldb, scalar(beta), pointer(c), ldc); \
    }
VEXA_CUBLAS_GEMM(float, cublasSgemm)
VEXA_CUBLAS_GEMM(double, cublasDgemm)
VEXA_CUBLAS_GEMM(Complex<float>, cublasCgemm)
VEXA_CUBLAS_GEMM(Complex<double>, cublasZgemm)
#undef VEXA_CUBLAS_GEMM

// Complex-symmetric rank-k update for the complex types.
#define VEXA_CUBLAS_SYRK(T, fn)                                                                          \
    inline void syrk(char uplo, char trans, int n, int k, T alpha, const T* a, int lda, T beta, T* c, int ldc) { \
        fn(uplo, trans, n, k, scalar(alpha), pointer(a), lda, scalar(beta), pointer(c), ldc);           \
    }
VEXA_CUBLAS_SYRK(float, cublasSsyrk)
VEXA_CUBLAS_SYRK(double, cublasDsyrk)
VEXA_CUBLAS_SYRK(Complex<float>, cublasCsyrk)
VEXA_CUBLAS_SYRK(Complex<double>, cublasZsyrk)
#undef VEXA_CUBLAS_SYRK

// Hermitian rank-k update with real alpha and beta.
#define VEXA_CUBLAS_HERK(T, fn)                                                                              \
    inline void herk(char uplo, char trans, int n, int k, RealOf<T> alpha, const T* a, int lda, RealOf<T> beta, \
                     T* c, int ldc) {                                                                        \
        fn(uplo, trans, n, k, alpha, pointer(a), lda, beta, pointer(c), ldc);                                \
    }
VEXA_CUBLAS_HERK(float, cublasSsyrk)
VEXA_CUBLAS_HERK(double, cublasDsyrk)
VEXA_CUBLAS_HERK(Complex<float>, cublasCherk)
VEXA_CUBLAS_HERK(Complex<double>, cublasZherk)
#undef VEXA_CUBLAS_HERK

// Hermitian rank-2k update with complex alpha and real beta.
#define VEXA_CUBLAS_HER2K(T, fn)                                                                             \
    inline void her2k(char uplo, char trans, int n, int k, T alpha, const T* a, int lda, const T* b, int ldb, \
                      RealOf<T> beta, T* c, int ldc) {                                                       \
        fn(uplo, trans, n, k, scalar(alpha), pointer(a), lda, pointer(b), ldb, beta, pointer(c), ldc);       \
    }
VEXA_CUBLAS_HER2K(float, cublasSsyr2k)
VEXA_CUBLAS_HER2K(double, cublasDsyr2k)
VEXA_CUBLAS_HER2K(Complex<float>, cublasCher2k)
VEXA_CUBLAS_HER2K(Complex<double>, cublasZher2k)
#undef VEXA_CUBLAS_HER2K

#define VEXA_CUBLAS_TRIANGULAR(name, T, fn)                                                              \
    inline void name(char side, char uplo, char transa, char diag, int m, int n, T alpha, const T* a, int lda, \
                     T* b, int ldb) {                                                                    \
        fn(side, uplo, transa, diag, m, n, scalar(alpha), pointer(a), lda, pointer(b), ldb);             \
    }
VEXA_CUBLAS_TRIANGULAR(trmm, float, cublasStrmm)
VEXA_CUBLAS_TRIANGULAR(trmm, double, cublasDtrmm)
VEXA_CUBLAS_TRIANGULAR(trmm, Complex<float>, cublasCtrmm)
VEXA_CUBLAS_TRIANGULAR(trmm, Complex<double>, cublasZtrmm)
VEXA_CUBLAS_TRIANGULAR(trsm, float, cublasStrsm)
VEXA_CUBLAS_TRIANGULAR(trsm, double, cublasDtrsm)
VEXA_CUBLAS_TRIANGULAR(trsm, Complex<float>, cublasCtrsm)
VEXA_CUBLAS_TRIANGULAR(trsm, Complex<double>, cublasZtrsm)
#undef VEXA_CUBLAS_TRIANGULAR

}  // namespace cublasCall
}  // namespace vexa

#endif
