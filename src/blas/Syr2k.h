// Rank-2k updates of a triangle of C on device matrices:
//   her2k: C := alpha op(A) op(B)^H + conj(alpha) op(B) op(A)^H + beta C   (real beta)
//   syr2k: for the real types C := alpha op(A) op(B)^T + alpha op(B) op(A)^T + beta C;
//          for the complex types the Hermitian update of her2k: its 'T' stands for the
//          conjugate transpose and only the real part of its beta is used (the
//          eigensolver reductions rely on that form).
// C is n x n and only its uplo triangle is read and written; op(A) and op(B) are n x k.
//
// The entry routines check their arguments and then either make one device BLAS call or,
// when n and k are both at least 1024, split C recursively: diagonal blocks of order at
// most the block size go to the device BLAS, each off-diagonal block is covered by two
// general products (her2k's through gemm<T>, syr2k's straight to the device BLAS). Work
// is only queued, on the device BLAS stream in program order.
#ifndef VEXA_BLAS_SYR2K_H
#define VEXA_BLAS_SYR2K_H

#include "runtime/Types.h"

namespace vexa {

// Argument checks shared by the four element types; uplo and trans are upper-cased in
// place and the first failing test raises the argument error. Leading dimensions are
// compared with the sizes themselves (0 passes for an empty update). No pointer is
// tested for n = 0, and only C for k = 0.
void her2kCheckArgs(char& uplo, char& trans, int n, int k, const void* a, int lda, const void* b, int ldb,
                    const void* c, int ldc);
void syr2kCheckArgs(char& uplo, char& trans, int n, int k, const void* a, int lda, const void* b, int ldb,
                    const void* c, int ldc);

// Check, then queue the update.
template <class T>
void her2k(char uplo, char trans, int n, int k, T alpha, const T* a, int lda, const T* b, int ldb, RealOf<T> beta,
           T* c, int ldc);
template <class T>
void syr2k(char uplo, char trans, int n, int k, T alpha, const T* a, int lda, const T* b, int ldb, T beta, T* c,
           int ldc);

// The recursive blocked updates; letters upper case and valid. her2k takes conj(alpha)
// beside alpha.
template <class T>
void her2kRecursive(char uplo, char trans, int n, int k, T alpha, T alphaConj, const T* a, int lda, const T* b,
                    int ldb, RealOf<T> beta, T* c, int ldc);
template <class T>
void syr2kRecursive(char uplo, char trans, int n, int k, T alpha, const T* a, int lda, const T* b, int ldb, T beta,
                    T* c, int ldc);

}  // namespace vexa

#endif
