#include "blas/Trmm.h"

#include "blas/Gemm.h"
#include "blas/Level3Checks.h"
#include "blas/RecursiveBlocking.h"
#include "cudalib/DeviceBlas.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"

namespace vexa {

namespace {

// m or n at least this: the product is split recursively.
constexpr int kRecursionOrder = 1024;

}  // namespace

void trmmCheckArgs(char& side, char& uplo, char& transa, char& diag, int m, int n, const void* a, int lda,
                   const void* b, int ldb) {
    detail::checkTriangularArgs("UL", true, side, uplo, transa, diag, m, n, a, lda, b, ldb);
}

// An empty product (m or n zero) reads and writes nothing: it is one device BLAS call and
// never enters the recursion, whose block addresses would offset null pointers.
template <class T>
void trmm(char side, char uplo, char transa, char diag, int m, int n, T alpha, const T* a, int lda, T* b, int ldb) {
    trmmCheckArgs(side, uplo, transa, diag, m, n, a, lda, b, ldb);
    if ((m >= kRecursionOrder || n >= kRecursionOrder) && m > 0 && n > 0)
        trmmRecursive<T>(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
    else
        cublasCall::trmm(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
}

// A of order d splits at s into A11 (s x s), A22, and the off-diagonal block A21 (lower)
// or A12 (upper); B into B1 and B2 along the side of A. The part of B that no later step
// reads is multiplied first (recursively); one product then adds the off-diagonal term
// to it from the other part, still unchanged, and the loop goes on with the other part.
// alpha stays the caller's throughout. Example, side 'L', upper, 'N': B1 := alpha A11 B1;
// B1 := alpha A12 B2 + B1; then B2 := alpha A22 B2.
template <class T>
void trmmRecursive(char side, char uplo, char transa, char diag, int m, int n, T alpha, const T* a, int lda, T* b,
                   int ldb) {
    const bool left = side == 'L';
    const bool lower = uplo == 'L';
    const bool notrans = transa == 'N';
    // A11 first: op(A) upper triangular on the left, lower triangular on the right.
    const bool leadingFirst = left != (lower == notrans);
    const T one(1);
    for (;;) {
        const int nb = trmmBlockSize<T>();
        const int d = left ? m : n;
        if (fitsOneBlock(d, nb)) {
            cublasCall::trmm(side, uplo, transa, diag, m, n, alpha, a, lda, b, ldb);
            return;
        }
        const int s = splitOrder(d, nb);
        const T* a11 = a;
        const T* a22 = blockAt(a, lda, s, s);
        const T* aOff = lower ? blockAt(a, lda, s, 0) : blockAt(a, lda, 0, s);
        T* b1 = b;
        T* b2 = left ? blockAt(b, ldb, s, 0) : blockAt(b, ldb, 0, s);

        const int doneOrder = leadingFirst ? s : d - s;
        const int otherOrder = d - doneOrder;
        T* bDone = leadingFirst ? b1 : b2;
        T* bOther = leadingFirst ? b2 : b1;
        if (left) {
            // B_done := alpha op(A_done) B_done
            trmmRecursive<T>(side, uplo, transa, diag, doneOrder, n, alpha, leadingFirst ? a11 : a22, lda, bDone,
                             ldb);
            // B_done := alpha op(A_off) B_other + B_done
            gemm<T>(transa, 'N', doneOrder, n, otherOrder, alpha, aOff, lda, bOther, ldb, one, bDone, ldb);
            m = otherOrder;
        } else {
            // B_done := alpha B_done op(A_done)
            trmmRecursive<T>(side, uplo, transa, diag, m, doneOrder, alpha, leadingFirst ? a11 : a22, lda, bDone,
                             ldb);
            // B_done := alpha B_other op(A_off) + B_done
            gemm<T>('N', transa, m, doneOrder, otherOrder, alpha, bOther, ldb, aOff, lda, one, bDone, ldb);
            n = otherOrder;
        }
        a = leadingFirst ? a22 : a11;
        b = bOther;
    }
}

#define VEXA_INSTANTIATE_TRMM(T)                                                                      \
    template void trmm<T>(char, char, char, char, int, int, T, const T*, int, T*, int);               \
    template void trmmRecursive<T>(char, char, char, char, int, int, T, const T*, int, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_TRMM)
#undef VEXA_INSTANTIATE_TRMM

}  // namespace vexa
