// Host LAPACK factorisations and triangular inverse, one template per routine over the
// element type (float, double, Complex<float>, Complex<double>). A positive info
// (zero pivot, minor that is not positive definite, zero diagonal) raises a data error
// with that info; a negative info raises status 10 with that info.
#ifndef VEXA_HOSTLAPACK_HOSTFACTOR_H
#define VEXA_HOSTLAPACK_HOSTFACTOR_H

namespace vexa {

// LU with partial pivoting of the m x n matrix A; ipiv receives min(m, n) one-based rows.
template <class T>
void hostGetrf(int m, int n, T* A, int lda, int* ipiv);
// The same, unblocked.
template <class T>
void hostGetf2(int m, int n, T* A, int lda, int* ipiv);
// Cholesky factor of the uplo triangle of the n x n matrix A.
template <class T>
void hostPotrf(char uplo, int n, T* A, int lda);
// The same, unblocked.
template <class T>
void hostPotf2(char uplo, int n, T* A, int lda);
// Cholesky factor of a band matrix with kd off-diagonals, in LAPACK band storage.
template <class T>
void hostPbtrf(char uplo, int n, int kd, T* AB, int ldab);
// LU of a band matrix with kl sub- and ku superdiagonals, in LAPACK band storage.
template <class T>
void hostGbtrf(int m, int n, int kl, int ku, T* AB, int ldab, int* ipiv);
// Inverse of the uplo triangle of A in place (diag 'U': unit diagonal).
template <class T>
void hostTrtri(char uplo, char diag, int n, T* A, int lda);

}  // namespace vexa

#endif
