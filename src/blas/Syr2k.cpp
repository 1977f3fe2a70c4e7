#include "blas/Syr2k.h"

#include "blas/Gemm.h"
#include "blas/Level3Checks.h"
#include "blas/RecursiveBlocking.h"
#include "cudalib/DeviceBlas.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"

namespace vexa {

namespace {

// Both n and k at least this: the update is split recursively.
constexpr int kRecursionOrder = 1024;

// Tests in the order of the rank-2k checks; transSet holds the routine's letters.
void checkRank2k(const char* transSet, char& uplo, char& trans, int n, int k, const void* a, int lda,
                 const void* b, int ldb, const void* c, int ldc) {
    uplo = toUpper(uplo);
    trans = toUpper(trans);
    if (!isOneOf(uplo, "LU")) throwArgumentError(-1);
    if (!isOneOf(trans, transSet)) throwArgumentError(-2);
    if (n < 0) throwArgumentError(-3);
    if (k < 0) throwArgumentError(-4);
    const int rows = trans == 'N' ? n : k;  // rows of A and B
    if (lda < rows) throwArgumentError(-7);
    if (ldb < rows) throwArgumentError(-9);
    if (ldc < n) throwArgumentError(-12);
    if (n == 0) return;
    // With k = 0 the update still scales C, but reads neither A nor B.
    if (k > 0 && a == nullptr) throwArgumentError(-6);
    if (k > 0 && b == nullptr) throwArgumentError(-8);
    if (c == nullptr) throwArgumentError(-11);
}

// What tells the two updates apart. Both run the Hermitian device BLAS routine (the
// symmetric one for the real types) with a real beta; the complex syr2k hands it 'C' for
// its 'T'. her2k's products go through gemm<T> (split for very large operands), syr2k's
// straight to the device BLAS.
template <class T>
struct Her2kKind {
    static int blockSize() { return her2kBlockSize<T>(); }
    static char singleCallTrans(char trans) { return trans; }
    static void product(char ta, char tb, int m, int n, int k, T alpha, const T* a, int lda, const T* b, int ldb,
                        T beta, T* c, int ldc) {
        gemm<T>(ta, tb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
    }
};

template <class T>
struct Syr2kKind {
    static int blockSize() { return syr2kBlockSize<T>(); }
    static char singleCallTrans(char trans) { return blasTrans<T>(trans); }
    static void product(char ta, char tb, int m, int n, int k, T alpha, const T* a, int lda, const T* b, int ldb,
                        T beta, T* c, int ldc) {
        cublasCall::gemm(ta, tb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
    }
};

// C11 recursively, the off-diagonal block of the uplo triangle by two general products
// (the second accumulating into the first), then on with C22.
template <class Kind, class T>
void rank2kRecursive(char uplo, char trans, int n, int k, T alpha, T alphaConj, const T* a, int lda, const T* b,
                     int ldb, RealOf<T> beta, T* c, int ldc) {
    const bool notrans = trans == 'N';
    const char opLeft = notrans ? 'N' : 'C';
    const char opRight = notrans ? 'C' : 'N';
    const T one(1);
    for (;;) {
        const int nb = Kind::blockSize();
        if (fitsOneBlock(n, nb)) {
            cublasCall::her2k(uplo, Kind::singleCallTrans(trans), n, k, alpha, a, lda, b, ldb, beta, c, ldc);
            return;
        }
        const int s = splitOrder(n, nb);
        const T* a1 = a;
        const T* a2 = secondPart(a, lda, s, notrans);
        const T* b1 = b;
        const T* b2 = secondPart(b, ldb, s, notrans);
        // C11 := alpha op(A1) op(B1)^H + conj(alpha) op(B1) op(A1)^H + beta C11
        rank2kRecursive<Kind>(uplo, trans, s, k, alpha, alphaConj, a1, lda, b1, ldb, beta, c, ldc);
        if (uplo == 'L') {
            T* c21 = blockAt(c, ldc, s, 0);
            // C21 := alpha op(A2) op(B1)^H + beta C21
            Kind::product(opLeft, opRight, n - s, s, k, alpha, a2, lda, b1, ldb, T(beta), c21, ldc);
            // C21 := conj(alpha) op(B2) op(A1)^H + C21
            Kind::product(opLeft, opRight, n - s, s, k, alphaConj, b2, ldb, a1, lda, one, c21, ldc);
        } else {
            T* c12 = blockAt(c, ldc, 0, s);
            // C12 := alpha op(A1) op(B2)^H + beta C12
            Kind::product(opLeft, opRight, s, n - s, k, alpha, a1, lda, b2, ldb, T(beta), c12, ldc);
            // C12 := conj(alpha) op(B1) op(A2)^H + C12
            Kind::product(opLeft, opRight, s, n - s, k, alphaConj, b1, ldb, a2, lda, one, c12, ldc);
        }
        // C22 from A2 and B2 by the next passes
        n -= s;
        a = a2;
        b = b2;
        c = blockAt(c, ldc, s, s);
    }
}

}  // namespace

void her2kCheckArgs(char& uplo, char& trans, int n, int k, const void* a, int lda, const void* b, int ldb,
                    const void* c, int ldc) {
    checkRank2k("NC", uplo, trans, n, k, a, lda, b, ldb, c, ldc);
}

void syr2kCheckArgs(char& uplo, char& trans, int n, int k, const void* a, int lda, const void* b, int ldb,
                    const void* c, int ldc) {
    checkRank2k("NT", uplo, trans, n, k, a, lda, b, ldb, c, ldc);
}

template <class T>
void her2k(char uplo, char trans, int n, int k, T alpha, const T* a, int lda, const T* b, int ldb, RealOf<T> beta,
           T* c, int ldc) {
    her2kCheckArgs(uplo, trans, n, k, a, lda, b, ldb, c, ldc);
    if (n >= kRecursionOrder && k >= kRecursionOrder)
        her2kRecursive<T>(uplo, trans, n, k, alpha, conj(alpha), a, lda, b, ldb, beta, c, ldc);
    else
        cublasCall::her2k(uplo, trans, n, k, alpha, a, deviceLeadingDimension(lda), b, deviceLeadingDimension(ldb),
                          beta, c, deviceLeadingDimension(ldc));
}

template <class T>
void syr2k(char uplo, char trans, int n, int k, T alpha, const T* a, int lda, const T* b, int ldb, T beta, T* c,
           int ldc) {
    syr2kCheckArgs(uplo, trans, n, k, a, lda, b, ldb, c, ldc);
    if (n >= kRecursionOrder && k >= kRecursionOrder)
        syr2kRecursive<T>(uplo, trans, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
    else
        cublasCall::her2k(uplo, blasTrans<T>(trans), n, k, alpha, a, deviceLeadingDimension(lda), b,
                          deviceLeadingDimension(ldb), realPart(beta), c, deviceLeadingDimension(ldc));
}

template <class T>
void her2kRecursive(char uplo, char trans, int n, int k, T alpha, T alphaConj, const T* a, int lda, const T* b,
                    int ldb, RealOf<T> beta, T* c, int ldc) {
    rank2kRecursive<Her2kKind<T>>(uplo, trans, n, k, alpha, alphaConj, a, lda, b, ldb, beta, c, ldc);
}

// For the complex types the update is Hermitian: the second product takes conj(alpha)
// and beta acts through its real part.
template <class T>
void syr2kRecursive(char uplo, char trans, int n, int k, T alpha, const T* a, int lda, const T* b, int ldb, T beta,
                    T* c, int ldc) {
    rank2kRecursive<Syr2kKind<T>>(uplo, trans, n, k, alpha, conj(alpha), a, lda, b, ldb, realPart(beta), c, ldc);
}

#define VEXA_INSTANTIATE_RANK_2K(T)                                                                              \
    template void her2k<T>(char, char, int, int, T, const T*, int, const T*, int, RealOf<T>, T*, int);           \
    template void syr2k<T>(char, char, int, int, T, const T*, int, const T*, int, T, T*, int);                   \
    template void her2kRecursive<T>(char, char, int, int, T, T, const T*, int, const T*, int, RealOf<T>, T*, int); \
    template void syr2kRecursive<T>(char, char, int, int, T, const T*, int, const T*, int, T, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_RANK_2K)
#undef VEXA_INSTANTIATE_RANK_2K

}  // namespace vexa
