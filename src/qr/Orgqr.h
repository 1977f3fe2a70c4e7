// Generation of the m x n matrix Q with orthonormal columns from the k reflectors of a
// QR factorisation (LAPACK's xORGQR / xUNGQR) on device memory, hybrid: the trailing
// block and each panel's own columns on the host, each block applied to the columns on
// its right on the GPU.
#ifndef VEXA_QR_ORGQR_H
#define VEXA_QR_ORGQR_H

namespace vexa {

// Raises status 7 with info -1 (m < 0), -2 (n < 0 or n > m), -3 (k < 0 or k > n),
// -5 (lda < max(1, m)); returns when n = 0; then -4 (A null), -6 (tau null).
void orgqrCheckArgs(int m, int n, int k, const void* A, int lda, const void* tau);

// A (m x n, device), holding k reflectors as geqrf leaves them, is overwritten by the
// first n columns of H(1) ... H(k); tau (device, k scalars) is only read.
template <class T>
void orgqr(int m, int n, int k, T* A, int lda, T* tau);

}  // namespace vexa

#endif
