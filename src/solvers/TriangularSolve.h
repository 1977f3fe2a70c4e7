// Triangular solve op(A) X = B on the device, after a host test of A's diagonal for
// exact zeros.
#ifndef VEXA_SOLVERS_TRIANGULARSOLVE_H
#define VEXA_SOLVERS_TRIANGULARSOLVE_H

namespace vexa {

// Upper-cases the letters in place, then: uplo not in "UL" -1, trans not in "NTC" -2,
// diag not in "UN" -3, n < 0 -4, nrhs < 0 -5, lda < max(1, n) -7, ldb < max(1, n) -9;
// with n > 0 also A null -6 and B null -8.
void checkTrtrs(char& uplo, char& trans, char& diag, int n, int nrhs, const void* A, int lda, const void* B,
                int ldb);

// B := op(A)^-1 B for the n x n triangular device matrix A and the n x nrhs device
// matrix B. With diag 'N' an exactly zero A(k, k) is a data error at k, B unchanged.
template <class T>
void trtrs(char uplo, char trans, char diag, int n, int nrhs, const T* A, int lda, T* B, int ldb);

}  // namespace vexa

#endif
