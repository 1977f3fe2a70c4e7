// Triangular products on device matrices:
//   B := alpha op(A) B   (side 'L')   or   B := alpha B op(A)   (side 'R'),
// with A triangular (uplo 'U' or 'L', diag 'U' for a unit diagonal, 'N' otherwise),
// op(A) = A, A^T or A^H (transa 'N', 'T', 'C'; for the real types 'C' is the transpose),
// B m x n and A of order m (side 'L') or n (side 'R').
//
// trmm<T> checks its arguments and then makes one device BLAS call or, when m or n is at
// least 1024, multiplies recursively: diagonal blocks of order at most the block size go
// to the device BLAS, the off-diagonal block is one general product through gemm<T>.
// Work is only queued, on the device BLAS stream in program order.
#ifndef VEXA_BLAS_TRMM_H
#define VEXA_BLAS_TRMM_H

namespace vexa {

// Argument check shared by the four element types: the letters are upper-cased in place
// and the first failing test raises the argument error (status 7, info = minus the
// position). Leading dimensions must be at least 1 (lda = 0 is always refused); pointers
// are tested only when both sizes are non-zero.
void trmmCheckArgs(char& side, char& uplo, char& transa, char& diag, int m, int n, const void* a, int lda,
                   const void* b, int ldb);

// Check, then queue the product in place of B.
template <class T>
void trmm(char side, char uplo, char transa, char diag, int m, int n, T alpha, const T* a, int lda, T* b, int ldb);

// The recursive blocked product; letters upper case and valid.
template <class T>
void trmmRecursive(char side, char uplo, char transa, char diag, int m, int n, T alpha, const T* a, int lda, T* b,
                   int ldb);

}  // namespace vexa

#endif
