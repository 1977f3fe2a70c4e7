// The device BLAS's level-1 and level-2 routines that the band drivers call directly, as
// one overload set over the element type. Nothing is checked here: a failure stays
// pending in the device BLAS for syncAndCheck.
#ifndef VEXA_SOLVERS_DEVICEBANDBLAS_H
#define VEXA_SOLVERS_DEVICEBANDBLAS_H

#include "runtime/Types.h"

#include <cublas.h>

namespace vexa {
namespace deviceBand {

inline cuComplex scalar(const Complex<float>& a) { return make_cuComplex(a.x, a.y); }
inline cuDoubleComplex scalar(const Complex<double>& a) { return make_cuDoubleComplex(a.x, a.y); }
// The device BLAS's complex types share the layout of vexa::Complex.
inline cuComplex* array(Complex<float>* p) { return reinterpret_cast<cuComplex*>(p); }
inline const cuComplex* array(const Complex<float>* p) { return reinterpret_cast<const cuComplex*>(p); }
inline cuDoubleComplex* array(Complex<double>* p) { return reinterpret_cast<cuDoubleComplex*>(p); }
inline const cuDoubleComplex* array(const Complex<double>* p) { return reinterpret_cast<const cuDoubleComplex*>(p); }

// x <-> y.
inline void swap(int n, float* x, int incx, float* y, int incy) { cublasSswap(n, x, incx, y, incy); }
inline void swap(int n, double* x, int incx, double* y, int incy) { cublasDswap(n, x, incx, y, incy); }
inline void swap(int n, Complex<float>* x, int incx, Complex<float>* y, int incy) {
    cublasCswap(n, array(x), incx, array(y), incy);
}
inline void swap(int n, Complex<double>* x, int incx, Complex<double>* y, int incy) {
    cublasZswap(n, array(x), incx, array(y), incy);
}

// y := x.
inline void copy(int n, const float* x, int incx, float* y, int incy) { cublasScopy(n, x, incx, y, incy); }
inline void copy(int n, const double* x, int incx, double* y, int incy) { cublasDcopy(n, x, incx, y, incy); }
inline void copy(int n, const Complex<float>* x, int incx, Complex<float>* y, int incy) {
    cublasCcopy(n, array(x), incx, array(y), incy);
}
inline void copy(int n, const Complex<double>* x, int incx, Complex<double>* y, int incy) {
    cublasZcopy(n, array(x), incx, array(y), incy);
}

// A := A + alpha x y^T, unconjugated for the complex types.
inline void geru(int m, int n, float alpha, const float* x, int incx, const float* y, int incy, float* A, int lda) {
    cublasSger(m, n, alpha, x, incx, y, incy, A, lda);
}
inline void geru(int m, int n, double alpha, const double* x, int incx, const double* y, int incy, double* A,
                 int lda) {
    cublasDger(m, n, alpha, x, incx, y, incy, A, lda);
}
inline void geru(int m, int n, Complex<float> alpha, const Complex<float>* x, int incx, const Complex<float>* y,
                 int incy, Complex<float>* A, int lda) {
    cublasCgeru(m, n, scalar(alpha), array(x), incx, array(y), incy, array(A), lda);
}
inline void geru(int m, int n, Complex<double> alpha, const Complex<double>* x, int incx, const Complex<double>* y,
                 int incy, Complex<double>* A, int lda) {
    cublasZgeru(m, n, scalar(alpha), array(x), incx, array(y), incy, array(A), lda);
}

// y := alpha op(A) x + beta y ('T': the plain transpose, also for the complex types).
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

// x := op(A)^-1 x with A a triangular band matrix of k off-diagonals.
inline void tbsv(char uplo, char trans, char diag, int n, int k, const float* A, int lda, float* x, int incx) {
    cublasStbsv(uplo, trans, diag, n, k, A, lda, x, incx);
}
inline void tbsv(char uplo, char trans, char diag, int n, int k, const double* A, int lda, double* x, int incx) {
    cublasDtbsv(uplo, trans, diag, n, k, A, lda, x, incx);
}
inline void tbsv(char uplo, char trans, char diag, int n, int k, const Complex<float>* A, int lda,
                 Complex<float>* x, int incx) {
    cublasCtbsv(uplo, trans, diag, n, k, array(A), lda, array(x), incx);
}
inline void tbsv(char uplo, char trans, char diag, int n, int k, const Complex<double>* A, int lda,
                 Complex<double>* x, int incx) {
    cublasZtbsv(uplo, trans, diag, n, k, array(A), lda, array(x), incx);
}

}  // namespace deviceBand
}  // namespace vexa

#endif
