// Exported gemm in device and host form.
#include "blas/BlasEntry.h"
#include "blas/Gemm.h"

namespace vexa {

namespace {

// Device form. The product's arguments are checked here too, on copies of the letters,
// so that nothing the check refuses reaches the device BLAS; the letters go on as the
// caller gave them.
template <class T>
vexaStatus deviceGemm(char transa, char transb, int m, int n, int k, T alpha, const T* a, int lda, const T* b, int ldb,
                      T beta, T* c, int ldc) {
    return deviceEntry<T>([&] {
        char checkedA = transa, checkedB = transb;
        gemmCheckArgs(checkedA, checkedB, m, n, k, a, lda, b, ldb, c, ldc);
        gemm<T>(transa, transb, m, n, k, alpha, a, lda, b, ldb, beta, c, ldc);
    });
}

// Host form: A and B uploaded, C uploaded unless beta is zero, C copied back. The
// device copies' leading dimensions are at least the row counts, also for an operand
// that is not staged, so the device form's check accepts them.
template <class T>
vexaStatus hostGemm(char transa, char transb, int m, int n, int k, T alpha, const T* a, int lda, const T* b, int ldb,
                    T beta, T* c, int ldc) {
    return hostEntry<T>([&](Staging& staging) {
        gemmCheckArgs(transa, transb, m, n, k, a, lda, b, ldb, c, ldc);
        const bool aPlain = transa == 'N', bPlain = transb == 'N';
        // An empty product reads neither A nor B, which may then be null.
        const StagingMode operands = m == 0 || n == 0 || k == 0 ? Absent : Read;
        const auto dA = staging.matrix(aPlain ? m : k, aPlain ? k : m, a, lda, operands);
        const auto dB = staging.matrix(bPlain ? k : n, bPlain ? n : k, b, ldb, operands);
        const auto dC = staging.matrix(m, n, c, ldc, outputMode(beta));
        return deviceGemm<T>(transa, transb, m, n, k, alpha, dA.data, dA.ld, dB.data, dB.ld, beta, dC.data, dC.ld);
    });
}

}  // namespace

}  // namespace vexa

#define VEXA_GEMM_EXPORTS(P, T, Public)                                                                             \
    vexaStatus vexaDevice##P##gemm(char transa, char transb, int m, int n, int k, Public alpha, const Public* a,    \
                                   int lda, const Public* b, int ldb, Public beta, Public* c, int ldc) {            \
        return vexa::deviceGemm<T>(transa, transb, m, n, k, vexa::fromPublic(alpha), vexa::fromPublic(a), lda,      \
                                   vexa::fromPublic(b), ldb, vexa::fromPublic(beta), vexa::fromPublic(c), ldc);     \
    }                                                                                                               \
    vexaStatus vexa##P##gemm(char transa, char transb, int m, int n, int k, Public alpha, const Public* a, int lda, \
                             const Public* b, int ldb, Public beta, Public* c, int ldc) {                           \
        return vexa::hostGemm<T>(transa, transb, m, n, k, vexa::fromPublic(alpha), vexa::fromPublic(a), lda,        \
                                 vexa::fromPublic(b), ldb, vexa::fromPublic(beta), vexa::fromPublic(c), ldc);       \
    }
VEXA_BLAS_PRECISIONS(VEXA_GEMM_EXPORTS)
#undef VEXA_GEMM_EXPORTS
