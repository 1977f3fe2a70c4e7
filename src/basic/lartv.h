// lartv on device vectors: n plane rotations applied to pairs of elements, one thread
// each: x_i := c_i x_i + s_i y_i and y_i := c_i y_i - conj(s_i) x_i, from the old values.
#ifndef VEXA_BASIC_LARTV_H
#define VEXA_BASIC_LARTV_H

#include "runtime/Types.h"

// Raises the argument error of the first failing argument, in argument order and also
// for n = 0: n < 0 -1; x null -2; incx < 1 -3; y null -4; incy < 1 -5; c, s null -6,
// -7; incc < 1 -8.
void lartvCheckArgs(int n, const void* x, int incx, const void* y, int incy, const void* c, const void* s,
                    int incc);

// Checks, then queues one kernel over the n rotations; nothing for n = 0.
template <class T>
void LARTV(int n, T* x, int incx, T* y, int incy, vexa::RealOf<T>* c, T* s, int incc);

#endif
