// Triangular solves on device matrices:
//   B := alpha op(A)^-1 B   (side 'L')   or   B := alpha B op(A)^-1   (side 'R'),
// with A triangular (uplo 'U' or 'L', diag 'U' for a unit diagonal, 'N' otherwise),
// op(A) = A, A^T or A^H (transa 'N', 'T', 'C'; for the real types 'C' is the transpose),
// B m x n and A of order m (side 'L') or n (side 'R').
//
// trsm<T> checks its arguments and then makes one device BLAS call or, when m and n are
// both at least 512, solves recursively: diagonal blocks of order at most the block size
// go to the device BLAS, the block not yet solved is updated by one general product
// through gemm<T>. Work is only queued, on the device BLAS stream in program order.
#ifndef VEXA_BLAS_TRSM_H
#define VEXA_BLAS_TRSM_H

namespace vexa {

// Argument check shared by the four element types: the letters are upper-cased in place
// and the first failing test raises the argument error (status 7, info = minus the
// position). Leading dimensions are compared with the sizes themselves (0 passes for an
// empty solve); pointers are tested only when both sizes are non-zero.
void trsmCheckArgs(char& side, char& uplo, char& transa, char& diag, int m, int n, const void* a, int lda,
                   const void* b, int ldb);

// Check, then queue the solve in place of B.
template <class T>
void trsm(char side, char uplo, char transa, char diag, int m, int n, T alpha, const T* a, int lda, T* b, int ldb);

// The recursive blocked solve; letters upper case and valid.
template <class T>
void trsmRecursive(char side, char uplo, char transa, char diag, int m, int n, T alpha, const T* a, int lda, T* b,
                   int ldb);

}  // namespace vexa

#endif
