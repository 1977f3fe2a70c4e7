// largv on device vectors: n plane rotations generated independently, one thread each,
// so that (c_i s_i; -conj(s_i) c_i) (x_i; y_i) = (r_i; 0). x_i is overwritten by r_i,
// y_i by the sine s_i, and the real cosine goes to c_i.
#ifndef VEXA_BASIC_LARGV_H
#define VEXA_BASIC_LARGV_H

#include "runtime/Types.h"

// Raises the argument error of the first failing argument, in argument order and also
// for n = 0: n < 0 -1; x null -2; incx < 1 -3; y null -4; incy < 1 -5; c null -6;
// incc < 1 -7.
void largvCheckArgs(int n, const void* x, int incx, const void* y, int incy, const void* c, int incc);

// Checks, then queues one kernel over the n rotations; nothing for n = 0.
template <class T>
void LARGV(int n, T* x, int incx, T* y, int incy, vexa::RealOf<T>* c, int incc);

#endif
