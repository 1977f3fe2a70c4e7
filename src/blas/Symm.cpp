#include "blas/Symm.h"

#include "blas/Gemm.h"
#include "blas/RecursiveBlocking.h"
#include "cudalib/DeviceBlas.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"

namespace vexa {

namespace {

// The recursive product of both families; blockSize is the family's block size
// function, read again on every pass.
template <class T>
void symmetricProductRecursive(int (*blockSize)(), char side, char uplo, int m, int n, T alpha, const T* a, int lda,
                               const T* b, int ldb, T beta, T* c, int ldc) {
    const char mirror = blasTrans<T>('C');  // the stored off-diagonal block used for its mirror image
    const bool left = side == 'L', lower = uplo == 'L';
    const T one(1);
    for (;;) {
        const int nb = blockSize();
        const int d = left ? m : n;
        if (fitsOneBlock(d, nb)) {
            cublasCall::symm(side, uplo, m, n, alpha, a, lda, b, ldb, beta, c, ldc);
            return;
        }
        const int s = splitOrder(d, nb), rest = d - s;
        const T* a21 = blockAt(a, lda, s, 0);  // stored when lower: rest x s
        const T* a12 = blockAt(a, lda, 0, s);  // stored when upper: s x rest
        const T* b2 = left ? blockAt(b, ldb, s, 0) : blockAt(b, ldb, 0, s);
        T* c2 = left ? blockAt(c, ldc, s, 0) : blockAt(c, ldc, 0, s);
        if (left) {
            // C1 := alpha A11 B1 + beta C1
            symmetricProductRecursive(blockSize, side, uplo, s, n, alpha, a, lda, b, ldb, beta, c, ldc);
            if (lower) {
                // C2 := alpha A21 B1 + beta C2;  C1 := alpha A21^H B2 + C1
                gemm<T>('N', 'N', rest, n, s, alpha, a21, lda, b, ldb, beta, c2, ldc);
                gemm<T>(mirror, 'N', s, n, rest, alpha, a21, lda, b2, ldb, one, c, ldc);
            } else {
                // C1 := alpha A12 B2 + C1;  C2 := alpha A12^H B1 + beta C2
                gemm<T>('N', 'N', s, n, rest, alpha, a12, lda, b2, ldb, one, c, ldc);
                gemm<T>(mirror, 'N', rest, n, s, alpha, a12, lda, b, ldb, beta, c2, ldc);
            }
            m = rest;
        } else {
            // C1 := alpha B1 A11 + beta C1
            symmetricProductRecursive(blockSize, side, uplo, m, s, alpha, a, lda, b, ldb, beta, c, ldc);
            if (lower) {
                // C1 := alpha B2 A21 + C1;  C2 := alpha B1 A21^H + beta C2
                gemm<T>('N', 'N', m, s, rest, alpha, b2, ldb, a21, lda, one, c, ldc);
                gemm<T>('N', mirror, m, rest, s, alpha, b, ldb, a21, lda, beta, c2, ldc);
            } else {
                // C2 := alpha B1 A12 + beta C2;  C1 := alpha B2 A12^H + C1
                gemm<T>('N', 'N', m, rest, s, alpha, b, ldb, a12, lda, beta, c2, ldc);
                gemm<T>('N', mirror, m, s, rest, alpha, b2, ldb, a12, lda, one, c, ldc);
            }
            n = rest;
        }
        // C2 := alpha A22 B2 + C2 (side 'L'), C2 := alpha B2 A22 + C2 (side 'R'): next passes
        a = blockAt(a, lda, s, s);
        b = b2;
        c = c2;
        beta = one;
    }
}

}  // namespace

void symmCheckArgs(char& side, char& uplo, int m, int n, const void* a, int lda, const void* b, int ldb, const void* c,
                   int ldc) {
    side = toUpper(side);
    uplo = toUpper(uplo);
    if (!isOneOf(side, "LR")) throwArgumentError(-1);
    if (!isOneOf(uplo, "UL")) throwArgumentError(-2);
    if (m < 0) throwArgumentError(-3);
    if (n < 0) throwArgumentError(-4);
    if (lda < (side == 'L' ? m : n)) throwArgumentError(-7);
    if (ldb < m) throwArgumentError(-9);
    if (ldc < m) throwArgumentError(-12);
    if (m == 0 || n == 0) return;
    if (a == nullptr) throwArgumentError(-6);
    if (b == nullptr) throwArgumentError(-8);
    if (c == nullptr) throwArgumentError(-11);
}

void hemmCheckArgs(char& side, char& uplo, int m, int n, const void* a, int lda, const void* b, int ldb, const void* c,
                   int ldc) {
    symmCheckArgs(side, uplo, m, n, a, lda, b, ldb, c, ldc);
}

template <class T>
void symmRecursive(char side, char uplo, int m, int n, T alpha, const T* a, int lda, const T* b, int ldb, T beta, T* c,
                   int ldc) {
    symmetricProductRecursive(symmBlockSize<T>, side, uplo, m, n, alpha, a, lda, b, ldb, beta, c, ldc);
}

template <class T>
void hemmRecursive(char side, char uplo, int m, int n, T alpha, const T* a, int lda, const T* b, int ldb, T beta, T* c,
                   int ldc) {
    symmetricProductRecursive(hemmBlockSize<T>, side, uplo, m, n, alpha, a, lda, b, ldb, beta, c, ldc);
}

template <class T>
void symm(char side, char uplo, int m, int n, T alpha, const T* a, int lda, const T* b, int ldb, T beta, T* c,
          int ldc) {
    symmCheckArgs(side, uplo, m, n, a, lda, b, ldb, c, ldc);
    if (m >= kSymmRecursionOrder || n >= kSymmRecursionOrder)
        symmRecursive(side, uplo, m, n, alpha, a, lda, b, ldb, beta, c, ldc);
    else
        cublasCall::symm(side, uplo, m, n, alpha, a, lda, b, ldb, beta, c, ldc);
}

template <class T>
void hemm(char side, char uplo, int m, int n, T alpha, const T* a, int lda, const T* b, int ldb, T beta, T* c,
          int ldc) {
    hemmCheckArgs(side, uplo, m, n, a, lda, b, ldb, c, ldc);
    if (m >= kSymmRecursionOrder && n >= kSymmRecursionOrder)
        hemmRecursive(side, uplo, m, n, alpha, a, lda, b, ldb, beta, c, ldc);
    else
        cublasCall::symm(side, uplo, m, n, alpha, a, lda, b, ldb, beta, c, ldc);
}

#define VEXA_INSTANTIATE_SYMM(T)                                                                       \
    template void symm<T>(char, char, int, int, T, const T*, int, const T*, int, T, T*, int);          \
    template void hemm<T>(char, char, int, int, T, const T*, int, const T*, int, T, T*, int);          \
    template void symmRecursive<T>(char, char, int, int, T, const T*, int, const T*, int, T, T*, int); \
    template void hemmRecursive<T>(char, char, int, int, T, const T*, int, const T*, int, T, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_SYMM)
#undef VEXA_INSTANTIATE_SYMM

}  // namespace vexa
