#include "blas/Syrk.h"

#include "blas/Gemm.h"
#include "blas/Level3Checks.h"
#include "blas/RecursiveBlocking.h"
#include "cudalib/DeviceBlas.h"
#include "runtime/Exceptions.h"
#include "runtime/LibraryState.h"
#include "runtime/Tuning.h"

#include <algorithm>
#include <cstdint>

namespace vexa {

namespace {

// Both n and k at least this: the update is split recursively.
constexpr int kRecursionOrder = 1024;

// Tests in the order of the rank-k checks; transSet holds the routine's letters.
void checkRankK(const char* transSet, char& uplo, char& trans, int n, int k, const void* a, int lda, const void* c,
                int ldc) {
    uplo = toUpper(uplo);
    trans = toUpper(trans);
    if (!isOneOf(uplo, "UL")) throwArgumentError(-1);
    if (!isOneOf(trans, transSet)) throwArgumentError(-2);
    if (n < 0) throwArgumentError(-3);
    if (k < 0) throwArgumentError(-4);
    if (lda < std::max(1, trans == 'N' ? n : k)) throwArgumentError(-7);
    if (ldc < std::max(1, n)) throwArgumentError(-10);
    if (n == 0) return;
    // With k = 0 the update still scales C, but does not read A.
    if (k > 0 && a == nullptr) throwArgumentError(-6);
    if (c == nullptr) throwArgumentError(-9);
}

// What tells the two updates apart: scalar type, transposition letter, device BLAS
// routine, large-operand limit of the single call and block size.
template <class T>
struct SyrkKind {
    using Scalar = T;
    static constexpr char transposed = 'T';
    static constexpr std::int64_t limit = 65536;
    static int blockSize() { return syrkBlockSize<T>(); }
    static T element(Scalar a) { return a; }
    static void call(char uplo, char trans, int n, int k, Scalar alpha, const T* a, int lda, Scalar beta, T* c,
                     int ldc) {
        cublasCall::syrk(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
    }
};

template <class T>
struct HerkKind {
    using Scalar = RealOf<T>;
    static constexpr char transposed = 'C';
    static constexpr std::int64_t limit = 134217216;
    static int blockSize() { return herkBlockSize<T>(); }
    static T element(Scalar a) { return T(a); }
    static void call(char uplo, char trans, int n, int k, Scalar alpha, const T* a, int lda, Scalar beta, T* c,
                     int ldc) {
        cublasCall::herk(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
    }
};

// One device BLAS call; on compute capability 2.x, while A reaches the limit with a
// leading dimension that divides it (and, for a transposed A, rows in whole granules),
// k is halved: the first half recursively with the caller's beta, the second half
// accumulated with beta one.
template <class Kind, class T, class S = typename Kind::Scalar>
void rankKSingle(char uplo, char trans, int n, int k, S alpha, const T* a, int lda, S beta, T* c, int ldc) {
    const bool transposed = trans != 'N';
    for (;;) {
        const int code = capabilityCode();
        const bool large = std::int64_t(lda) * k >= Kind::limit && Kind::limit % lda == 0;
        const bool splits = code >= 20 && large && !(transposed && lda % archGranularity<T>(code) != 0);
        const int h = k / 2;
        if (!splits || h == 0) {
            Kind::call(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
            return;
        }
        // C := alpha op(A(:, 0:h)) op(A(:, 0:h))^X + beta C
        rankKSingle<Kind>(uplo, trans, n, h, alpha, a, lda, beta, c, ldc);
        // C := alpha op(A(:, h:k)) op(A(:, h:k))^X + C
        a = transposed ? blockAt(a, lda, h, 0) : blockAt(a, lda, 0, h);
        k -= h;
        beta = S(1);
    }
}

// C11 recursively, the off-diagonal block of the uplo triangle by one general product,
// then on with C22.
template <class Kind, class T, class S = typename Kind::Scalar>
void rankKRecursive(char uplo, char trans, int n, int k, S alpha, const T* a, int lda, S beta, T* c, int ldc) {
    const bool notrans = trans == 'N';
    const char x = Kind::transposed;
    const char opLeft = notrans ? 'N' : x;   // op of the left operand of the product
    const char opRight = notrans ? x : 'N';  // op of the right operand
    for (;;) {
        const int nb = Kind::blockSize();
        if (fitsOneBlock(n, nb)) {
            rankKSingle<Kind>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
            return;
        }
        const int s = splitOrder(n, nb);
        const T* a1 = a;
        const T* a2 = secondPart(a, lda, s, notrans);
        // C11 := alpha op(A1) op(A1)^X + beta C11
        rankKRecursive<Kind>(uplo, trans, s, k, alpha, a1, lda, beta, c, ldc);
        if (uplo == 'U') {
            // C12 := alpha op(A1) op(A2)^X + beta C12
            gemm<T>(opLeft, opRight, s, n - s, k, Kind::element(alpha), a1, lda, a2, lda, Kind::element(beta),
                    blockAt(c, ldc, 0, s), ldc);
        } else {
            // C21 := alpha op(A2) op(A1)^X + beta C21
            gemm<T>(opLeft, opRight, n - s, s, k, Kind::element(alpha), a2, lda, a1, lda, Kind::element(beta),
                    blockAt(c, ldc, s, 0), ldc);
        }
        // C22 := alpha op(A2) op(A2)^X + beta C22, by the next passes
        n -= s;
        a = a2;
        c = blockAt(c, ldc, s, s);
    }
}

}  // namespace

void syrkCheckArgs(char& uplo, char& trans, int n, int k, const void* a, int lda, const void* c, int ldc) {
    checkRankK("TN", uplo, trans, n, k, a, lda, c, ldc);
}

void herkCheckArgs(char& uplo, char& trans, int n, int k, const void* a, int lda, const void* c, int ldc) {
    checkRankK("NC", uplo, trans, n, k, a, lda, c, ldc);
}

template <class T>
void syrk(char uplo, char trans, int n, int k, T alpha, const T* a, int lda, T beta, T* c, int ldc) {
    syrkCheckArgs(uplo, trans, n, k, a, lda, c, ldc);
    if (n >= kRecursionOrder && k >= kRecursionOrder)
        syrkRecursive<T>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
    else
        syrkCublas<T>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

template <class T>
void herk(char uplo, char trans, int n, int k, RealOf<T> alpha, const T* a, int lda, RealOf<T> beta, T* c,
          int ldc) {
    herkCheckArgs(uplo, trans, n, k, a, lda, c, ldc);
    if (n >= kRecursionOrder && k >= kRecursionOrder)
        herkRecursive<T>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
    else
        herkCublas<T>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

template <class T>
void syrkRecursive(char uplo, char trans, int n, int k, T alpha, const T* a, int lda, T beta, T* c, int ldc) {
    rankKRecursive<SyrkKind<T>>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

template <class T>
void herkRecursive(char uplo, char trans, int n, int k, RealOf<T> alpha, const T* a, int lda, RealOf<T> beta,
                   T* c, int ldc) {
    rankKRecursive<HerkKind<T>>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

template <class T>
void syrkCublas(char uplo, char trans, int n, int k, T alpha, const T* a, int lda, T beta, T* c, int ldc) {
    rankKSingle<SyrkKind<T>>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

template <class T>
void herkCublas(char uplo, char trans, int n, int k, RealOf<T> alpha, const T* a, int lda, RealOf<T> beta, T* c,
                int ldc) {
    rankKSingle<HerkKind<T>>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc);
}

#define VEXA_INSTANTIATE_RANK_K(T)                                                                              \
    template void syrk<T>(char, char, int, int, T, const T*, int, T, T*, int);                                  \
    template void herk<T>(char, char, int, int, RealOf<T>, const T*, int, RealOf<T>, T*, int);                  \
    template void syrkRecursive<T>(char, char, int, int, T, const T*, int, T, T*, int);                         \
    template void herkRecursive<T>(char, char, int, int, RealOf<T>, const T*, int, RealOf<T>, T*, int);         \
    template void syrkCublas<T>(char, char, int, int, T, const T*, int, T, T*, int);                            \
    template void herkCublas<T>(char, char, int, int, RealOf<T>, const T*, int, RealOf<T>, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_RANK_K)
#undef VEXA_INSTANTIATE_RANK_K

}  // namespace vexa
