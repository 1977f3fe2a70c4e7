// General linear solve A X = B: LU factorisation, then LU solve, on the device.
#ifndef VEXA_SOLVERS_GESV_H
#define VEXA_SOLVERS_GESV_H

namespace vexa {

// n < 0 -1; nrhs < 0 -2; lda < max(1, n) -4; ldb < max(1, n) -7; nothing more when n
// is 0; A null -3; ipiv null -5; B null -6 (argument error, status 7). nrhs = 0 does
// not spare B its test.
void gesvCheckArgs(int n, int nrhs, const void* a, int lda, const int* ipiv, const void* b, int ldb);

// A = P L U in A and ipiv, then B := A^-1 B. A zero pivot raises the data error of
// getrf with A and ipiv factored and B untouched.
template <class T>
void gesv(int n, int nrhs, T* a, int lda, int* ipiv, T* b, int ldb);

}  // namespace vexa

#endif
