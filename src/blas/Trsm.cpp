#include "blas/Trsm.h"

#include "blas/Gemm.h"
#include "blas/Level3Checks.h"
#include "blas/RecursiveBlocking.h"
#include "cudalib/DeviceBlas.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"

namespace vexa {

namespace {

// Both m and n at least this: the solve is split recursively.
constexpr int kRecursionOrder = 512;

}  // namespace

void trsmCheckArgs(char& side, char& uplo, char& transa, char& diag, int m, int n, const void* a, int lda,
                   const void* b, int ldb) {
    detail::checkTriangularArgs("LU", false, side, uplo, transa, diag, m, n, a, lda, b, ldb);
}

template <class T>
void trsm(char side, char uplo, char transa, char diag, int m, int n, T alpha, const T* a, int lda, T* b, int ldb) {
    trsmCheckArgs(side, uplo, transa, diag, m, n, a, lda, b, ldb);
    if (m >= kRecursionOrder && n >= kRecursionOrder)
        trsmRecursive<T>(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
    else
        cublasCall::trsm(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}

// A of order d splits at s into A11 (s x s), A22, and the off-diagonal block A21 (lower)
// or A12 (upper); B into B1 and B2 along the side of A. The diagonal block that the other
// one depends on is solved first (recursively, with alpha); the other part of B is then
// updated by one product, B_other := alpha B_other - op(A_off) X (side 'L') or
// alpha B_other - X op(A_off) (side 'R'), and the loop goes on solving it with alpha one.
// Example, side 'L', lower, 'N': A11 X1 = alpha B1; B2 := alpha B2 - A21 X1; then
// A22 X2 = B2.
template <class T>
void trsmRecursive(char side, char uplo, char transa, char diag, int m, int n, T alpha, const T* a, int lda, T* b,
                   int ldb) {
    const bool left = side == 'L';
    const bool lower = uplo == 'L';
    const bool notrans = transa == 'N';
    // A11 first: op(A) lower triangular on the left, upper triangular on the right.
    const bool leadingFirst = left == (lower == notrans);
    const T one(1), minusOne(-1);
    // With alpha zero the solution is zero and A is not referenced: one device BLAS
    // call sets B without the off-diagonal products, which would multiply A by it.
    if (alpha == T(0)) {
        cublasCall::trsm(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
        return;
    }
    for (;;) {
        const int nb = trsmBlockSize<T>();
        const int d = left ? m : n;
        if (fitsOneBlock(d, nb)) {
            cublasCall::trsm(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
            return;
        }
        const int s = splitOrder(d, nb);
        const T* a11 = a;
        const T* a22 = blockAt(a, lda, s, s);
        const T* aOff = lower ? blockAt(a, lda, s, 0) : blockAt(a, lda, 0, s);
        T* b1 = b;
        T* b2 = left ? blockAt(b, ldb, s, 0) : blockAt(b, ldb, 0, s);

        const int solvedOrder = leadingFirst ? s : d - s;
        const int otherOrder = d - solvedOrder;
        T* bSolved = leadingFirst ? b1 : b2;
        T* bOther = leadingFirst ? b2 : b1;
        if (left) {
            // op(A_solved) X = alpha B_solved
            trsmRecursive<T>(side, uplo, transa, diag, solvedOrder, n, alpha, leadingFirst ? a11 : a22, lda, bSolved,
                             ldb);
            // B_other := alpha B_other - op(A_off) X
            gemm<T>(transa, 'N', otherOrder, n, solvedOrder, minusOne, aOff, lda, bSolved, ldb, alpha, bOther, ldb);
            m = otherOrder;
        } else {
            // X op(A_solved) = alpha B_solved
            trsmRecursive<T>(side, uplo, transa, diag, m, solvedOrder, alpha, leadingFirst ? a11 : a22, lda, bSolved,
                             ldb);
            // B_other := alpha B_other - X op(A_off)
            gemm<T>('N', transa, m, otherOrder, solvedOrder, minusOne, bSolved, ldb, aOff, lda, alpha, bOther, ldb);
            n = otherOrder;
        }
        a = leadingFirst ? a22 : a11;
        b = bOther;
        alpha = one;
    }
}

#define VEXA_INSTANTIATE_TRSM(T)                                                                      \
    template void trsm<T>(char, char, char, char, int, int, T, const T*, int, T*, int);               \
    template void trsmRecursive<T>(char, char, char, char, int, int, T, const T*, int, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_TRSM)
#undef VEXA_INSTANTIATE_TRSM

}  // namespace vexa
