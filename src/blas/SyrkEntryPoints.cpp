// Exported syrk (S, D, C, Z) and herk (C, Z) in device and host form.
#include "blas/BlasEntry.h"
#include "blas/Syrk.h"
#include "runtime/EntryFrame.h"

namespace vexa {

namespace {

// Both the letters and the scalars are by-value copies here, so the upper-casing done inside syrk
// never reaches the caller's variables. No test is made before deviceEntry because syrk runs
// syrkCheckArgs itself, inside the callable.
template <class T>
vexaStatus deviceSyrk(char uplo, char trans, int n, int k, T alpha, const T* a, int lda, T beta, T* c, int ldc) {
    return deviceEntry<T>([&] { syrk<T>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc); });
}

template <class T>
vexaStatus deviceHerk(char uplo, char trans, int n, int k, RealOf<T> alpha, const T* a, int lda, RealOf<T> beta, T* c,
                      int ldc) {
    // alpha and beta stay real even when T is complex, since herk takes them as RealOf<T>; passing
    // a T would not match its signature.
    return deviceEntry<T>([&] { herk<T>(uplo, trans, n, k, alpha, a, lda, beta, c, ldc); });
}

// Host forms: A (n x k, or k x n when transposed) uploaded; C uploaded and copied back
// whatever beta is.
template <class T>
vexaStatus hostSyrk(char uplo, char trans, int n, int k, T alpha, const T* a, int lda, T beta, T* c, int ldc) {
    return hostEntry<T>([&](Staging& staging) {
        // The check must come before the staging. It refuses bad sizes and leading dimensions
        // before they describe a transfer, and it upper-cases trans in place, which the next test
        // relies on: a caller's 'n' left as it was would compare unequal to 'N' and give A the
        // transposed shape.
        syrkCheckArgs(uplo, trans, n, k, a, lda, c, ldc);
        const bool plain = trans == 'N';
        // With n = 3 and k = 5, A is staged as 3 x 5 for 'N' and as 5 x 3 for any other accepted
        // letter.
        const auto dA = staging.operand(plain ? n : k, plain ? k : n, a, lda, Read);
        // The full square is staged although the update touches one triangle. The other triangle
        // has to be uploaded too, because the copy back covers it and must return the caller's own
        // values there.
        const auto dC = staging.operand(n, n, c, ldc, ReadWrite);
        // The staged copies carry their own leading dimensions, so dA.ld and dC.ld replace lda and
        // ldc from here on. The device form checks the arguments again, this time against the
        // staged pointers.
        return deviceSyrk<T>(uplo, trans, n, k, alpha, dA.data, dA.ld, beta, dC.data, dC.ld);
    });
}

template <class T>
vexaStatus hostHerk(char uplo, char trans, int n, int k, RealOf<T> alpha, const T* a, int lda, RealOf<T> beta, T* c,
                    int ldc) {
    return hostEntry<T>([&](Staging& staging) {
        // Takes uplo and trans by reference, so the letters captured from the enclosing call are
        // the upper-case ones in every later line of this callable.
        herkCheckArgs(uplo, trans, n, k, a, lda, c, ldc);
        const bool plain = trans == 'N';
        // 'C' gives the same k x n shape as a plain transpose; conjugation is left to the update
        // and does not affect the transfer.
        const auto dA = staging.operand(plain ? n : k, plain ? k : n, a, lda, Read);
        const auto dC = staging.operand(n, n, c, ldc, ReadWrite);
        return deviceHerk<T>(uplo, trans, n, k, alpha, dA.data, dA.ld, beta, dC.data, dC.ld);
    });
}

}  // namespace

}  // namespace vexa

// One expansion defines a device and a host function for one precision: P is pasted into the names
// (S gives vexaDeviceSsyrk and vexaSsyrk), T is the element type used inside the library and
// Public the one in the exported signature. fromPublic converts scalars and pointers alike. The
// macro is expanded outside the namespace, hence the vexa:: qualifiers.
#define VEXA_SYRK_EXPORTS(P, T, Public)                                                                           \
    vexaStatus vexaDevice##P##syrk(char uplo, char trans, int n, int k, Public alpha, const Public* a, int lda,   \
                                   Public beta, Public* c, int ldc) {                                            \
        return vexa::deviceSyrk<T>(uplo, trans, n, k, vexa::fromPublic(alpha), vexa::fromPublic(a), lda,         \
                                   vexa::fromPublic(beta), vexa::fromPublic(c), ldc);                            \
    }                                                                                                             \
    vexaStatus vexa##P##syrk(char uplo, char trans, int n, int k, Public alpha, const Public* a, int lda,         \
                             Public beta, Public* c, int ldc) {                                                  \
        return vexa::hostSyrk<T>(uplo, trans, n, k, vexa::fromPublic(alpha), vexa::fromPublic(a), lda,           \
                                 vexa::fromPublic(beta), vexa::fromPublic(c), ldc);                              \
    }
// The herk exports below need a macro of their own because their scalars are RealOf<T> and pass
// through without fromPublic.
VEXA_BLAS_PRECISIONS(VEXA_SYRK_EXPORTS)
#undef VEXA_SYRK_EXPORTS

#define VEXA_HERK_EXPORTS(P, T, Public)                                                                           \
    vexaStatus vexaDevice##P##herk(char uplo, char trans, int n, int k, vexa::RealOf<T> alpha, const Public* a,   \
                                   int lda, vexa::RealOf<T> beta, Public* c, int ldc) {                          \
        return vexa::deviceHerk<T>(uplo, trans, n, k, alpha, vexa::fromPublic(a), lda, beta, vexa::fromPublic(c), \
                                   ldc);                                                                         \
    }                                                                                                             \
    vexaStatus vexa##P##herk(char uplo, char trans, int n, int k, vexa::RealOf<T> alpha, const Public* a, int lda, \
                             vexa::RealOf<T> beta, Public* c, int ldc) {                                         \
        return vexa::hostHerk<T>(uplo, trans, n, k, alpha, vexa::fromPublic(a), lda, beta, vexa::fromPublic(c),   \
                                 ldc);                                                                           \
    }
VEXA_BLAS_COMPLEX_PRECISIONS(VEXA_HERK_EXPORTS)
#undef VEXA_HERK_EXPORTS
