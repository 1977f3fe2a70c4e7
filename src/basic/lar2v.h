// lar2v on device vectors: n plane rotations applied from both sides to n 2 x 2
// symmetric (Hermitian) matrices (x_i z_i; conj(z_i) y_i), one thread per rotation.
// x, y and z share the increment incx, c and s the increment incc. For complex T only
// the real parts of x and y are read, and x and y are written with zero imaginary parts.
#ifndef VEXA_BASIC_LAR2V_H
#define VEXA_BASIC_LAR2V_H

#include "runtime/Types.h"

// Raises the argument error of the first failing argument, in argument order and also
// for n = 0: n < 0 -1; x, y, z null -2, -3, -4; incx < 1 -5; c, s null -6, -7;
// incc < 1 -8.
void lar2vCheckArgs(int n, const void* x, const void* y, const void* z, int incx, const void* c, const void* s,
                    int incc);

// Checks, then queues one kernel over the n rotations; nothing for n = 0.
template <class T>
void LAR2V(int n, T* x, T* y, T* z, int incx, vexa::RealOf<T>* c, T* s, int incc);

#endif
