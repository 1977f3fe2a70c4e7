// Rank-k updates of a triangle of C on device matrices:
//   syrk: C := alpha op(A) op(A)^T + beta C   (alpha, beta of the element type; for the
//         complex types the complex-symmetric update, no conjugation)
//   herk: C := alpha op(A) op(A)^H + beta C   (real alpha and beta; for the real types
//         the symmetric update, with 'C' meaning the transpose)
// C is n x n and only its uplo triangle is read and written; op(A) is n x k (A itself for
// trans 'N', else the (conjugate) transpose of a k x n A).
//
// The entry routines check their arguments and then either make one device BLAS call
// (cut along k for very large A on newer devices) or, when n and k are both at least
// 1024, split C recursively: diagonal blocks of order at most the block size go to the
// device BLAS, off-diagonal blocks are general products. Work is only queued, on the
// device BLAS stream in program order; the caller's closing check reports failures.
#ifndef VEXA_BLAS_SYRK_H
#define VEXA_BLAS_SYRK_H

#include "runtime/Types.h"

namespace vexa {

// Argument checks shared by the four element types. uplo and trans are upper-cased in
// place; the first failing test raises the argument error (status 7, info = minus the
// argument's position). Pointers are only tested for null: none for n = 0, only C for k = 0.
void syrkCheckArgs(char& uplo, char& trans, int n, int k, const void* a, int lda, const void* c, int ldc);
void herkCheckArgs(char& uplo, char& trans, int n, int k, const void* a, int lda, const void* c, int ldc);

// Check, then queue the update.
template <class T>
void syrk(char uplo, char trans, int n, int k, T alpha, const T* a, int lda, T beta, T* c, int ldc);
template <class T>
void herk(char uplo, char trans, int n, int k, RealOf<T> alpha, const T* a, int lda, RealOf<T> beta, T* c,
          int ldc);

// The recursive blocked updates; letters upper case and valid.
template <class T>
void syrkRecursive(char uplo, char trans, int n, int k, T alpha, const T* a, int lda, T beta, T* c, int ldc);
template <class T>
void herkRecursive(char uplo, char trans, int n, int k, RealOf<T> alpha, const T* a, int lda, RealOf<T> beta,
                   T* c, int ldc);

// One device BLAS call, or on compute capability 2.x several along k while A is larger
// than the routine's limit; letters upper case and valid.
template <class T>
void syrkCublas(char uplo, char trans, int n, int k, T alpha, const T* a, int lda, T beta, T* c, int ldc);
template <class T>
void herkCublas(char uplo, char trans, int n, int k, RealOf<T> alpha, const T* a, int lda, RealOf<T> beta,
                T* c, int ldc);

}  // namespace vexa

#endif
