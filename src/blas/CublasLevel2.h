// The device BLAS's matrix-vector routines as one overload set over the element type.
// Scalars and arrays reach the device BLAS as its own types with the same values and
// addresses (a null pointer stays null); letters, sizes and increments pass unchanged.
// Nothing is checked here: the device BLAS keeps its error pending for syncAndCheck.
#ifndef VEXA_BLAS_CUBLASLEVEL2_H
#define VEXA_BLAS_CUBLASLEVEL2_H

#include "runtime/Types.h"

#include <cublas.h>

namespace vexa {
namespace cublasLevel2 {

// The device BLAS's type for an element type.
template <class T>
struct DeviceBlasType { using type = T; };
template <>
struct DeviceBlasType<Complex<float>> { using type = cuComplex; };
template <>
struct DeviceBlasType<Complex<double>> { using type = cuDoubleComplex; };

template <class T>
using DeviceBlasTypeOf = typename DeviceBlasType<T>::type;

template <class T>
DeviceBlasTypeOf<T> scalar(const T& value) {
    if constexpr (isComplex<T>) {
        DeviceBlasTypeOf<T> z;
        z.x = value.x;
        z.y = value.y;
        return z;
    } else {
        return value;
    }
}
template <class T>
const DeviceBlasTypeOf<T>* array(const T* p) { return reinterpret_cast<const DeviceBlasTypeOf<T>*>(p); }
template <class T>
DeviceBlasTypeOf<T>* array(T* p) { return reinterpret_cast<DeviceBlasTypeOf<T>*>(p); }

// y := alpha op(A) x + beta y.
inline void gemv(char trans, int m, int n, float alpha, const float* A, int lda, const float* x, int incx, float beta,
                 float* y, int incy) {
    cublasSgemv(trans, m, n, alpha, A, lda, x, incx, beta, y, incy);
}
inline void gemv(char trans, int m, int n, double alpha, const double* A, int lda, const double* x, int incx,
                 double beta, double* y, int incy) {
    cublasDgemv(trans, m, n, alpha, A, lda, x, incx, beta, y, incy);
}
inline void gemv(char trans, int m, int n, Complex<float> alpha, const Complex<float>* A, int lda,
                 const Complex<float>* x, int incx, Complex<float> beta, Complex<float>* y, int incy) {
    cublasCgemv(trans, m, n, scalar(alpha), array(A), lda, array(x), incx, scalar(beta), array(y), incy);
}
inline void gemv(char trans, int m, int n, Complex<double> alpha, const Complex<double>* A, int lda,
                 const Complex<double>* x, int incx, Complex<double> beta, Complex<double>* y, int incy) {
    cublasZgemv(trans, m, n, scalar(alpha), array(A), lda, array(x), incx, scalar(beta), array(y), incy);
}

// y := alpha A x + beta y with A symmetric (real types) or Hermitian (complex types),
// one triangle stored.
inline void symv(char uplo, int n, float alpha, const float* A, int lda, const float* x, int incx, float beta,
                 float* y, int incy) {
    cublasSsymv(uplo, n, alpha, A, lda, x, incx, beta, y, incy);
}
inline void symv(char uplo, int n, double alpha, const double* A, int lda, const double* x, int incx, double beta,
                 double* y, int incy) {
    cublasDsymv(uplo, n, alpha, A, lda, x, incx, beta, y, incy);
}
inline void symv(char uplo, int n, Complex<float> alpha, const Complex<float>* A, int lda, const Complex<float>* x,
                 int incx, Complex<float> beta, Complex<float>* y, int incy) {
    cublasChemv(uplo, n, scalar(alpha), array(A), lda, array(x), incx, scalar(beta), array(y), incy);
}
inline void symv(char uplo, int n, Complex<double> alpha, const Complex<double>* A, int lda,
                 const Complex<double>* x, int incx, Complex<double> beta, Complex<double>* y, int incy) {
    cublasZhemv(uplo, n, scalar(alpha), array(A), lda, array(x), incx, scalar(beta), array(y), incy);
}

}  // namespace cublasLevel2
}  // namespace vexa

#endif
