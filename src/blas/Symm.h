// Products with a symmetric or Hermitian matrix on device pointers:
//   C := alpha A B + beta C (side 'L') or C := alpha B A + beta C (side 'R'),
// A square (order m for side 'L', n for side 'R') with only its `uplo` triangle stored
// and read; B and C m x n.
//
// For real types both families compute the symmetric product, for complex types both
// compute the Hermitian one (the triangle not stored is the conjugate transpose of the
// stored one), so the exported complex symm equals hemm. They differ only in when they
// hand a large problem to the recursive routine instead of one device BLAS call: symm
// when m or n reaches 1024, hemm when both do.
//
// The recursive routines split A's order into two diagonal blocks: the leading block
// recursively, the stored off-diagonal block and its mirror image by two general
// products, and the trailing block on the next pass; blocks of order at most the block
// size go to one device BLAS call. Everything is queued on the device BLAS's kernel
// stream in program order; nothing is synchronised.
#ifndef VEXA_BLAS_SYMM_H
#define VEXA_BLAS_SYMM_H

namespace vexa {

// Order from which the entry routines recurse (symm: m or n; hemm: m and n).
constexpr int kSymmRecursionOrder = 1024;

// Argument checks (the two are the same; positions: side 1, uplo 2, m 3, n 4, A 6,
// lda 7, B 8, ldb 9, C 11, ldc 12). Upper-case the letters in place; an empty product
// (m or n zero) passes without its pointers being looked at. Leading dimensions are
// compared with the order of A and with m themselves, not max(1, .).
void symmCheckArgs(char& side, char& uplo, int m, int n, const void* a, int lda, const void* b, int ldb, const void* c,
                   int ldc);
void hemmCheckArgs(char& side, char& uplo, int m, int n, const void* a, int lda, const void* b, int ldb, const void* c,
                   int ldc);

// Check (on copies of the letters, either case accepted), then queue the product.
template <class T>
void symm(char side, char uplo, int m, int n, T alpha, const T* a, int lda, const T* b, int ldb, T beta, T* c, int ldc);
template <class T>
void hemm(char side, char uplo, int m, int n, T alpha, const T* a, int lda, const T* b, int ldb, T beta, T* c, int ldc);

// The recursive routines; letters upper case and valid, arguments checked.
template <class T>
void symmRecursive(char side, char uplo, int m, int n, T alpha, const T* a, int lda, const T* b, int ldb, T beta, T* c,
                   int ldc);
template <class T>
void hemmRecursive(char side, char uplo, int m, int n, T alpha, const T* a, int lda, const T* b, int ldb, T beta, T* c,
                   int ldc);

}  // namespace vexa

#endif
