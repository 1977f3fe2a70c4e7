// Generalized RQ factorisation of an m x n and a p x n device matrix, A = R Q and
// B = Z T Q, in the order and layout of LAPACK's xGGRQF.
#ifndef VEXA_QR_GGRQF_H
#define VEXA_QR_GGRQF_H

namespace vexa {

// Raises status 7 with info -1 (m < 0), -2 (p < 0), -3 (n < 0), -5 (lda < max(1, m)),
// -8 (ldb < max(1, p)); returns when m, p or n is 0; then -4 (A null), -6 (taua null),
// -7 (B null), -9 (taub null).
void ggrqfCheckArgs(int m, int p, int n, const void* A, int lda, const void* taua, const void* B, int ldb,
                    const void* taub);

// A (m x n) := its RQ factorisation (taua, min(m, n) scalars); B (p x n) := B Q^H, then
// its QR factorisation (taub, min(p, n) scalars). All arrays are device memory.
template <class T>
void ggrqf(int m, int p, int n, T* A, int lda, T* taua, T* B, int ldb, T* taub);

}  // namespace vexa

#endif
