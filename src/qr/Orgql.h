// Generation of the matrix Q with orthonormal columns from the k reflectors of a QL
// factorisation (LAPACK's xORGQL / xUNGQL) on device memory, hybrid: blocks of
// reflectors generated on the host, each applied to the rest of the matrix on the GPU.
#ifndef VEXA_QR_ORGQL_H
#define VEXA_QR_ORGQL_H

namespace vexa {

// Raises status 7 with info -1 (m < 0), -2 (n < 0 or n > m), -3 (k < 0 or k > n), -5 (lda < max(1, m)); returns when n
// = 0; then -4 (A null), -6 (tau null).
void orgqlCheckArgs(int m, int n, int k, const void* A, int lda, const void* tau);

// A (m x n, device, n <= m), holding k reflectors as the QL factorisation leaves them, is
// overwritten by the last n columns of H(k) ... H(1); tau (device, k scalars) is only read.
template <class T>
void orgql(int m, int n, int k, T* A, int lda, T* tau);

}  // namespace vexa

#endif
