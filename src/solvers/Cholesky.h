// Cholesky factorisation of a symmetric (Hermitian) positive definite device matrix,
// the solve with its factor and the positive definite driver.
#ifndef VEXA_SOLVERS_CHOLESKY_H
#define VEXA_SOLVERS_CHOLESKY_H

namespace vexa {

// Upper-cases uplo in place, then: uplo not in "UL" -1, n < 0 -2, lda < max(1, n) -4,
// n > 0 and A null -3.
void checkPotrf(char& uplo, int n, const void* A, int lda);

// A = L L^H (uplo 'L') or U^H U ('U') in place, hybrid: diagonal blocks factored on the
// host, the block column below each updated on a stream of its own. A leading minor
// that is not positive definite is a data error with its order.
template <class T>
void potrf(char uplo, int n, T* A, int lda);

// Upper-cases uplo in place, then: uplo not in "UL" -1, n < 0 -2, nrhs < 0 -3,
// lda < max(1, n) -5, ldb < max(1, n) -7; with n and nrhs non-zero also A null -4 and
// B null -6.
void checkPotrs(char& uplo, int n, int nrhs, const void* A, int lda, const void* B, int ldb);

// B := A^-1 B with A's Cholesky factor in its uplo triangle.
template <class T>
void potrs(char uplo, int n, int nrhs, const T* A, int lda, T* B, int ldb);

// The tests of checkPotrs up to ldb; then, with n > 0, A null -4 and B null while
// nrhs > 0 -6.
void posvCheckArgs(char& uplo, int n, int nrhs, const void* A, int lda, const void* B, int ldb);

// potrf, then potrs; a data error of the factorisation skips the solve.
template <class T>
void posv(char uplo, int n, int nrhs, T* A, int lda, T* B, int ldb);

}  // namespace vexa

#endif
