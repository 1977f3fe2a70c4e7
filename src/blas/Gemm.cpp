#include "blas/Gemm.h"

#include "blas/Level3Checks.h"
#include "cudalib/DeviceBlas.h"
#include "runtime/Exceptions.h"
#include "runtime/LibraryState.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"

namespace vexa {

namespace {

// The dimension a product is cut along in one pass, if any.
enum class GemmCut { None, K, N, M };

// Whether an operand with this product of leading dimension and size counts as very
// large and the limit is an exact multiple of `divisor` (products in 64 bits).
bool isLarge(int ld, int size, int divisor, std::int64_t limit) {
    return std::int64_t(ld) * size >= limit && limit % divisor == 0;
}

// The cases in their order; the letter tests take only upper-case letters. g is the
// split granularity of the element type.
GemmCut gemmCut(char transa, char transb, int m, int n, int k, int lda, int ldb, int g, std::int64_t limit) {
    const bool aPlain = transa == 'N', aTransposed = transa == 'T' || transa == 'C';
    const bool bPlain = transb == 'N', bTransposed = transb == 'T' || transb == 'C';
    if (aPlain && isLarge(lda, k, lda, limit)) return GemmCut::K;                   // A is m x k
    if (bPlain && isLarge(ldb, n, n, limit) && n % g == 0) return GemmCut::N;       // B is k x n
    if (aTransposed && isLarge(lda, m, m, limit) && m % g == 0) return GemmCut::M;  // A is k x m
    if (bTransposed && isLarge(ldb, k, ldb, limit)) return GemmCut::K;              // B is n x k
    return GemmCut::None;
}

// Element offset of column j of a matrix with leading dimension ld, in 64 bits.
std::int64_t columns(int ld, int j) { return std::int64_t(ld) * j; }

}  // namespace

void gemmCheckArgs(char& transa, char& transb, int m, int n, int k, const void* a, int lda, const void* b, int ldb,
                   const void* c, int ldc) {
    transa = toUpper(transa);
    transb = toUpper(transb);
    if (!isOneOf(transa, "NTC")) throwArgumentError(-1);
    if (!isOneOf(transb, "NTC")) throwArgumentError(-2);
    if (m < 0) throwArgumentError(-3);
    if (n < 0) throwArgumentError(-4);
    if (k < 0) throwArgumentError(-5);
    if (lda < (transa == 'N' ? m : k)) throwArgumentError(-8);
    if (ldb < (transb == 'N' ? k : n)) throwArgumentError(-10);
    if (ldc < m) throwArgumentError(-13);
    if (m == 0 || n == 0) return;
    // With k = 0 the product still scales C, but reads neither A nor B.
    if (k > 0 && a == nullptr) throwArgumentError(-7);
    if (k > 0 && b == nullptr) throwArgumentError(-9);
    if (c == nullptr) throwArgumentError(-12);
}

namespace detail {

template <class T>
void gemmWithSplitLimit(std::int64_t limit, char transa, char transb, int m, int n, int k, T alpha, const T* a, int lda,
                        const T* b, int ldb, T beta, T* c, int ldc) {
    // Offsets follow the operands' real shapes, whatever the case of their letters.
    const bool aPlain = toUpper(transa) == 'N', bPlain = toUpper(transb) == 'N';
    for (;;) {
        const int code = capabilityCode();
        const GemmCut cut =
            code < 20 ? GemmCut::None : gemmCut(transa, transb, m, n, k, lda, ldb, archGranularity<T>(code), limit);
        const int d = cut == GemmCut::K ? k : cut == GemmCut::N ? n : m;
        // A dimension below 2 has no first half: one call ends it.
        if (cut == GemmCut::None || d < 2) {
            cublasCall::gemm(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
            return;
        }
        const int h = d / 2;
        switch (cut) {
            case GemmCut::K:
                // C := alpha op(A)(:, 0:h) op(B)(0:h, :) + beta C, then the rest added on
                gemmWithSplitLimit(limit, transa, transb, m, n, h, alpha, a, lda, b, ldb, beta, c, ldc);
                a += aPlain ? columns(lda, h) : h;
                b += bPlain ? h : columns(ldb, h);
                k -= h;
                beta = T(1);
                break;
            case GemmCut::N:
                // C(:, 0:h) := alpha op(A) op(B)(:, 0:h) + beta C(:, 0:h)
                gemmWithSplitLimit(limit, transa, transb, m, h, k, alpha, a, lda, b, ldb, beta, c, ldc);
                b += columns(ldb, h);
                c += columns(ldc, h);
                n -= h;
                break;
            case GemmCut::M:
                // C(0:h, :) := alpha op(A)(0:h, :) op(B) + beta C(0:h, :)
                gemmWithSplitLimit(limit, transa, transb, h, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
                a += columns(lda, h);
                c += h;
                m -= h;
                break;
            case GemmCut::None:
                break;
        }
    }
}

}  // namespace detail

template <class T>
void gemm(char transa, char transb, int m, int n, int k, T alpha, const T* a, int lda, const T* b, int ldb, T beta,
          T* c, int ldc) {
    detail::gemmWithSplitLimit(kGemmSplitLimit, transa, transb, m, n, k, alpha, a, deviceLeadingDimension(lda), b,
                               deviceLeadingDimension(ldb), beta, c, deviceLeadingDimension(ldc));
}

#define VEXA_INSTANTIATE_GEMM(T)                                                                                     \
    template void gemm<T>(char, char, int, int, int, T, const T*, int, const T*, int, T, T*, int);                   \
    template void detail::gemmWithSplitLimit<T>(std::int64_t, char, char, int, int, int, T, const T*, int, const T*, \
                                                int, T, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_GEMM)
#undef VEXA_INSTANTIATE_GEMM

}  // namespace vexa
