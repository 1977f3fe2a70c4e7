#include "basic/larf.h"

#include "cudalib/BufferPool.h"
#include "runtime/Tuning.h"

#include <cublas.h>

#include <algorithm>

using vexa::Complex;

namespace {

// The device BLAS's matrix-vector product and (conjugating) rank-1 update as one overload
// set over the element type; complex values reach it with the same layout.
cuComplex deviceScalar(Complex<float> a) { return make_cuComplex(a.x, a.y); }
cuDoubleComplex deviceScalar(Complex<double> a) { return make_cuDoubleComplex(a.x, a.y); }
cuComplex* deviceArray(Complex<float>* p) { return reinterpret_cast<cuComplex*>(p); }
cuDoubleComplex* deviceArray(Complex<double>* p) { return reinterpret_cast<cuDoubleComplex*>(p); }

// y := alpha op(A) x + beta y
void gemv(char trans, int m, int n, float alpha, float* A, int lda, float* x, int incx, float beta, float* y,
          int incy) {
    cublasSgemv(trans, m, n, alpha, A, lda, x, incx, beta, y, incy);
}
void gemv(char trans, int m, int n, double alpha, double* A, int lda, double* x, int incx, double beta, double* y,
          int incy) {
    cublasDgemv(trans, m, n, alpha, A, lda, x, incx, beta, y, incy);
}
void gemv(char trans, int m, int n, Complex<float> alpha, Complex<float>* A, int lda, Complex<float>* x, int incx,
          Complex<float> beta, Complex<float>* y, int incy) {
    cublasCgemv(trans, m, n, deviceScalar(alpha), deviceArray(A), lda, deviceArray(x), incx, deviceScalar(beta),
                deviceArray(y), incy);
}
void gemv(char trans, int m, int n, Complex<double> alpha, Complex<double>* A, int lda, Complex<double>* x, int incx,
          Complex<double> beta, Complex<double>* y, int incy) {
    cublasZgemv(trans, m, n, deviceScalar(alpha), deviceArray(A), lda, deviceArray(x), incx, deviceScalar(beta),
                deviceArray(y), incy);
}

// A := A + alpha x y^H
void rankOne(int m, int n, float alpha, float* x, int incx, float* y, int incy, float* A, int lda) {
    cublasSger(m, n, alpha, x, incx, y, incy, A, lda);
}
void rankOne(int m, int n, double alpha, double* x, int incx, double* y, int incy, double* A, int lda) {
    cublasDger(m, n, alpha, x, incx, y, incy, A, lda);
}
void rankOne(int m, int n, Complex<float> alpha, Complex<float>* x, int incx, Complex<float>* y, int incy,
             Complex<float>* A, int lda) {
    cublasCgerc(m, n, deviceScalar(alpha), deviceArray(x), incx, deviceArray(y), incy, deviceArray(A), lda);
}
void rankOne(int m, int n, Complex<double> alpha, Complex<double>* x, int incx, Complex<double>* y, int incy,
             Complex<double>* A, int lda) {
    cublasZgerc(m, n, deviceScalar(alpha), deviceArray(x), incx, deviceArray(y), incy, deviceArray(A), lda);
}

}  // namespace

template <class T>
void LARF(char side, int m, int n, T* v, int incv, T tau, T* C, int ldc) {
    if (tau == T(0)) return;  // H is the identity
    vexa::assertOneOf(side, "LR");
    const T one(1), zero(0);
    if (side == 'L') {
        const auto w = cudalib::DeviceBufferPool<T>::acquire(n);
        // w := C^H v
        gemv(vexa::blasTrans<T>('C'), m, n, one, C, ldc, v, incv, zero, w.data(), 1);
        // C := C - tau v w^H
        rankOne(m, n, -tau, v, incv, w.data(), 1, C, ldc);
    } else {
        const auto w = cudalib::DeviceBufferPool<T>::acquire(m);
        // w := C v
        gemv('N', m, n, one, C, ldc, v, incv, zero, w.data(), 1);
        // C := C - tau w v^H
        rankOne(m, n, -tau, w.data(), 1, v, incv, C, ldc);
    }
}

void larfbVDims(int* ldv, int* cols, char side, char storev, int m, int n, int k) {
    const int order = side == 'L' ? m : n;  // the order of H
    if (storev == 'C') {
        *ldv = std::max(1, order);
        *cols = k;
    } else {
        *ldv = k;
        *cols = order;
    }
}

#define VEXA_LARF_INSTANCE(T) template void LARF<T>(char, int, int, T*, int, T, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_LARF_INSTANCE)
#undef VEXA_LARF_INSTANCE
