// Inverse of a triangular device matrix in place: the whole matrix on the host up to
// order 512, otherwise by blocks of 512 columns with the off-diagonal blocks updated on
// the GPU and each diagonal block inverted on the host.
#ifndef VEXA_SOLVERS_TRIANGULARINVERSE_H
#define VEXA_SOLVERS_TRIANGULARINVERSE_H

namespace vexa {

// Order of the diagonal blocks; larger matrices take the blocked path.
constexpr int kTrtriBlockSize = 512;

// Upper-cases uplo and diag in place, then: uplo not in "UL" -1, diag not in "UN" -2,
// n < 0 -3, lda < max(1, n) -5, n > 0 and A null -4.
void checkTrtri(char& uplo, char& diag, int n, const void* A, int lda);

// Replaces the uplo triangle of the n x n device matrix A by its inverse. With diag 'N'
// an exactly zero diagonal element is a data error at its position, A unchanged.
template <class T>
void trtri(char uplo, char diag, int n, T* A, int lda);

// Upper-cases uplo in place, then: uplo not in "UL" -1, n < 0 -2, A null with n > 0
// -3, lda < max(1, n) -4.
void checkTriangularInverse(char& uplo, int n, const void* A, int lda);

// trtri with a non-unit diagonal.
template <class T>
void triangularInverse(char uplo, int n, T* A, int lda);

}  // namespace vexa

#endif
