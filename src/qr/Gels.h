// Least-squares and minimum-norm solutions of A X = B or A^H X = B for a full-rank
// m x n device matrix A, through its QR (m >= n) or LQ (m < n) factorisation.
#ifndef VEXA_QR_GELS_H
#define VEXA_QR_GELS_H

namespace vexa {

// Upper-cases trans in place, then raises status 7 with info -1 (trans not in "NTC"),
// -2 (m < 0), -3 (n < 0), -4 (nrhs < 0), -6 (lda < max(1, m)), -8 (ldb < max(1, m, n));
// returns when min(m, n, nrhs) = 0; then -5 (A null), -7 (B null).
void gelsCheckArgs(char& trans, int m, int n, int nrhs, const void* A, int lda, const void* B, int ldb);

// trans 'N' solves A X = B, 'T' and 'C' both A^H X = B (A^T for real types). A (m x n)
// receives its QR or LQ factorisation; B (max(m, n) x nrhs) holds the right-hand sides
// and receives X (see LAPACK's xGELS for the rows). With min(m, n) = 0 the first
// max(m, n) rows of B are set to zero. An exactly zero diagonal element of R or L is a
// data error (status 8) at its position. All arrays are device memory.
template <class T>
void gels(char trans, int m, int n, int nrhs, T* A, int lda, T* B, int ldb);

}  // namespace vexa

#endif
