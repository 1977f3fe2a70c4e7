// Generation of the matrix Q with orthonormal rows from the k reflectors of an RQ
// factorisation (LAPACK's xORGRQ / xUNGRQ) on device memory, hybrid: blocks of
// reflectors generated on the host, each applied to the rest of the matrix on the GPU.
#ifndef VEXA_QR_ORGRQ_H
#define VEXA_QR_ORGRQ_H

namespace vexa {

// Raises status 7 with info -1 (m < 0), -2 (n < m), -3 (k < 0 or k > m), -5 (lda < max(1, m)); returns when m = 0;
// then -4 (A null), -6 (tau null).
void orgrqCheckArgs(int m, int n, int k, const void* A, int lda, const void* tau);

// A (m x n, device, m <= n), holding k reflectors as the RQ factorisation leaves them, is
// overwritten by the last m rows of H(1) ... H(k); tau (device, k scalars) is only read.
template <class T>
void orgrq(int m, int n, int k, T* A, int lda, T* tau);

}  // namespace vexa

#endif
