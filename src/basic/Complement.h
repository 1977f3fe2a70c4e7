// One minus a value on the device: for one element, or for a strided vector into
// another. For complex values 1 - (a, b) = (1 - a, -b).
#ifndef VEXA_BASIC_COMPLEMENT_H
#define VEXA_BASIC_COMPLEMENT_H

// *dst = 1 - *src.
template <class T>
void complementSingle(T* dst, const T* src);

// x[i * incx] = 1 - y[i * incy], i < n; nothing when n < 1 or an increment is below 1.
template <class T>
void complementVector(int n, T* x, int incx, const T* y, int incy);

#endif
