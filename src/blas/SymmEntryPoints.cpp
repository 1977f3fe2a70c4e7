// Exported symm and hemm in device and host form. The complex symm is the Hermitian
// product, as hemm; the two differ only in when the device routine recurses.
#include "blas/BlasEntry.h"
#include "blas/Symm.h"

namespace vexa {

namespace {

using ProductCheck = void (*)(char&, char&, int, int, const void*, int, const void*, int, const void*, int);

// Device form: the device routine checks its own arguments.
template <class T, void (*product)(char, char, int, int, T, const T*, int, const T*, int, T, T*, int)>
vexaStatus deviceProduct(char side, char uplo, int m, int n, T alpha, const T* a, int lda, const T* b, int ldb, T beta,
                         T* c, int ldc) {
    return deviceEntry<T>([&] { product(side, uplo, m, n, alpha, a, lda, b, ldb, beta, c, ldc); });
}

// Host form: A (order m for side 'L', n for side 'R') and B uploaded, C uploaded unless
// beta is zero, C copied back.
template <class T, ProductCheck check,
          void (*product)(char, char, int, int, T, const T*, int, const T*, int, T, T*, int)>
vexaStatus hostProduct(char side, char uplo, int m, int n, T alpha, const T* a, int lda, const T* b, int ldb, T beta,
                       T* c, int ldc) {
    return hostEntry<T>([&](Staging& staging) {
        check(side, uplo, m, n, a, lda, b, ldb, c, ldc);
        const int order = side == 'L' ? m : n;
        // An empty product reads neither A nor B, which may then be null.
        const StagingMode operands = m == 0 || n == 0 ? Absent : Read;
        const auto dA = staging.matrix(order, order, a, lda, operands);
        const auto dB = staging.matrix(m, n, b, ldb, operands);
        const auto dC = staging.matrix(m, n, c, ldc, outputMode(beta));
        return deviceProduct<T, product>(side, uplo, m, n, alpha, dA.data, dA.ld, dB.data, dB.ld, beta, dC.data, dC.ld);
    });
}

}  // namespace

}  // namespace vexa

#define VEXA_SYMMETRIC_PRODUCT_EXPORTS(P, T, Public, routine)                                                     \
    vexaStatus vexaDevice##P##routine(char side, char uplo, int m, int n, Public alpha, const Public* a, int lda, \
                                      const Public* b, int ldb, Public beta, Public* c, int ldc) {                \
        return vexa::deviceProduct<T, vexa::routine<T>>(side, uplo, m, n, vexa::fromPublic(alpha),                \
                                                        vexa::fromPublic(a), lda, vexa::fromPublic(b), ldb,       \
                                                        vexa::fromPublic(beta), vexa::fromPublic(c), ldc);        \
    }                                                                                                             \
    vexaStatus vexa##P##routine(char side, char uplo, int m, int n, Public alpha, const Public* a, int lda,       \
                                const Public* b, int ldb, Public beta, Public* c, int ldc) {                      \
        return vexa::hostProduct<T, vexa::routine##CheckArgs, vexa::routine<T>>(                                  \
            side, uplo, m, n, vexa::fromPublic(alpha), vexa::fromPublic(a), lda, vexa::fromPublic(b), ldb,        \
            vexa::fromPublic(beta), vexa::fromPublic(c), ldc);                                                    \
    }
#define VEXA_SYMM_EXPORTS(P, T, Public) VEXA_SYMMETRIC_PRODUCT_EXPORTS(P, T, Public, symm)
#define VEXA_HEMM_EXPORTS(P, T, Public) VEXA_SYMMETRIC_PRODUCT_EXPORTS(P, T, Public, hemm)
VEXA_BLAS_PRECISIONS(VEXA_SYMM_EXPORTS)
VEXA_BLAS_COMPLEX_PRECISIONS(VEXA_HEMM_EXPORTS)
#undef VEXA_HEMM_EXPORTS
#undef VEXA_SYMM_EXPORTS
#undef VEXA_SYMMETRIC_PRODUCT_EXPORTS
