// General matrix product on device pointers, C := alpha op(A) op(B) + beta C with
// op(X) = X, X^T or X^H, queued on the device BLAS's kernel stream; and the argument
// check of the exported gemm.
//
// On devices of compute capability 2.0 and newer, a product with a very large operand
// is cut in halves along one dimension until no operand is that large, and the pieces
// are queued one after another: pieces along k accumulate into the same C (only the
// first applies the caller's beta), pieces along m or n are disjoint blocks of C.
#ifndef VEXA_BLAS_GEMM_H
#define VEXA_BLAS_GEMM_H

#include <cstdint>

namespace vexa {

// An operand counts as very large from this product of leading dimension and size on.
constexpr std::int64_t kGemmSplitLimit = 0x7FFFE00;  // 2^27 - 512

// Argument check of the exported gemm (positions as in BLAS: transa 1, transb 2, m 3,
// n 4, k 5, A 7, lda 8, B 9, ldb 10, C 12, ldc 13). Upper-cases the letters in place;
// an empty C (m or n zero) passes without its pointers being looked at, and with k = 0
// only C must be given (it is still scaled by beta).
// Leading dimensions are compared with the row counts themselves, not max(1, rows).
void gemmCheckArgs(char& transa, char& transb, int m, int n, int k, const void* a, int lda, const void* b, int ldb,
                   const void* c, int ldc);

// Queues the product; checks nothing (callers pass arguments that gemmCheckArgs
// accepts), synchronises nothing and reads no status. Letters reach the device BLAS as
// given; only upper-case letters take part in the large-operand split.
template <class T>
void gemm(char transa, char transb, int m, int n, int k, T alpha, const T* a, int lda, const T* b, int ldb, T beta,
          T* c, int ldc);

namespace detail {

// gemm<T> with another split limit, so that tests can exercise the split on small
// matrices; gemm<T> is gemmWithSplitLimit<T>(kGemmSplitLimit, ...).
template <class T>
void gemmWithSplitLimit(std::int64_t limit, char transa, char transb, int m, int n, int k, T alpha, const T* a, int lda,
                        const T* b, int ldb, T beta, T* c, int ldc);

}  // namespace detail

}  // namespace vexa

#endif
