// Copies on the device: single elements, strided vectors and matrices, and the
// crossings between a complex type and its real type. Destination first, source
// second. Launchers queue one kernel on the default stream and return.
#ifndef VEXA_BASIC_COPY_H
#define VEXA_BASIC_COPY_H

#include "runtime/Types.h"

template <class T>
void copySingle(T* dst, const T* src);
void copySingle(float* dst, const float* src);
void copySingle(double* dst, const double* src);

// *dst = Re(*src); complex T only. For the real types a plain copy.
template <class T>
void copyComplexToReal(vexa::RealOf<T>* dst, const T* src);
void copyComplexToReal(float* dst, const float* src);
void copyComplexToReal(double* dst, const double* src);

// *dst = (*src, 0) for complex T, *dst = *src for real T.
template <class T>
void copyRealToComplex(T* dst, const vexa::RealOf<T>* src);

// x[i * incx] = y[i * incy], i < n; nothing when n < 1 or an increment is below 1.
template <class T>
void copyVector(int n, T* x, int incx, const T* y, int incy);

// x[i * incx] = (y[i * incy], 0), i < n; nothing when n < 1 or an increment is below 1.
template <class T>
void copyVectorRealToComplex(int n, T* x, int incx, const vexa::RealOf<T>* y, int incy);

// x[i * incx] = Re y[i * incy], i < n (a plain copy for the real types); nothing when
// n < 1 or an increment is below 1.
template <class T>
void copyVectorComplexToReal(int n, vexa::RealOf<T>* x, int incx, const T* y, int incy);

// A(0:m, 0:n) = B(0:m, 0:n); nothing when m < 1 or n < 1.
template <class T>
void copyMatrix(int m, int n, T* A, int lda, const T* B, int ldb);

#endif
