// larfg on the device: generates one elementary reflector H = I - tau (1; v) (1; v)^H
// with H^H (alpha; x) = (beta; 0), beta real. alpha (overwritten with beta), x (n - 1
// elements at stride incx, overwritten with v) and tau are device memory; nothing is
// copied to or from the host. One block of 32 threads does the work for any n.
#ifndef VEXA_BASIC_LARFG_H
#define VEXA_BASIC_LARFG_H

#include "runtime/Types.h"

// Raises the argument error of the first failing argument: n < 0 -1; tau null -5;
// nothing more for n = 0; alpha null -2; x null -3; incx < 0 -4 (0 passes).
void larfgCheckArgs(int n, const void* alpha, const void* x, int incx, const void* tau);

// Checks, then queues the kernel, for n = 0 too (it sets tau to 0).
template <class T>
void LARFG(int n, T* alpha, T* x, int incx, T* tau);

#endif
