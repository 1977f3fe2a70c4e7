// Equality-constrained least squares: min ||c - A x|| subject to B x = d for an m x n
// device matrix A and a p x n device matrix B (p <= n <= m + p), through the generalized
// RQ factorisation of (B, A).
#ifndef VEXA_QR_GGLSE_H
#define VEXA_QR_GGLSE_H

namespace vexa {

// Raises status 7 with info -1 (m < 0), -2 (n < 0), -3 (p > n, p < 0 or p < n - m),
// -5 (lda < max(1, m)), -7 (ldb < max(1, p)); returns when n = 0; then -4 (A null),
// -6 (B null while p > 0), -8 (c null), -9 (d null while p > 0), -10 (x null).
void gglseCheckArgs(int m, int n, int p, const void* A, int lda, const void* B, int ldb, const void* c, const void* d,
                    const void* x);

// x (n) receives the solution; A and B their factors, c (m) Z^H c with the residual
// components in its elements n - p to m - 1, d (p) is destroyed. An exactly singular
// triangular factor of B is data error 1, of the stacked (A, B) data error 2. All arrays
// are device memory.
template <class T>
void gglse(int m, int n, int p, T* A, int lda, T* B, int ldb, T* c, T* d, T* x);

}  // namespace vexa

#endif
