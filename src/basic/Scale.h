// Scaling of a strided device vector by a scalar that lies in device memory, so that a
// value computed on the device (a reflector's tau) scales without a trip to the host.
#ifndef VEXA_BASIC_SCALE_H
#define VEXA_BASIC_SCALE_H

// x[k * incx] = alpha[0] * x[k * incx] for k < n, negated when `negate` is set; the
// complex product does not conjugate alpha. alpha is read by the kernel and must not be
// one of the scaled elements. Nothing when n < 1 or incx < 1; nothing is raised.
template <class T>
void Scale(int n, T* alpha, T* x, int incx, bool negate);

#endif
