// Exported syr2k (S, D, C, Z) and her2k (C, Z) in device and host form.
#include "blas/BlasEntry.h"
#include "blas/Syr2k.h"
#include "runtime/EntryFrame.h"

namespace vexa {

namespace {

// Takes device pointers and makes no checks of its own: syr2k raises the argument errors inside
// the frame. The host form ends in this function too, so both exports share one path to the
// update.
template <class T>
vexaStatus deviceSyr2k(char uplo, char trans, int n, int k, T alpha, const T* a, int lda, const T* b, int ldb,
                       T beta, T* c, int ldc) {
    // The lambda returns nothing, so the status comes from deviceEntry alone. Capturing by
    // reference is enough because the parameters outlive the call.
    return deviceEntry<T>([&] { syr2k<T>(uplo, trans, n, k, alpha, a, lda, b, ldb, beta, c, ldc); });
}

// Differs from deviceSyr2k in its real beta and its letters: her2k accepts 'N' or 'C' and rejects
// 'T' with argument error -2, while syr2k accepts 'T' and rejects 'C'.
template <class T>
vexaStatus deviceHer2k(char uplo, char trans, int n, int k, T alpha, const T* a, int lda, const T* b, int ldb,
                       RealOf<T> beta, T* c, int ldc) {
    return deviceEntry<T>([&] { her2k<T>(uplo, trans, n, k, alpha, a, lda, b, ldb, beta, c, ldc); });
}

// Host forms: A and B (n x k, or k x n when transposed) uploaded; C uploaded and copied
// back whatever beta is.
template <class T>
vexaStatus hostSyr2k(char uplo, char trans, int n, int k, T alpha, const T* a, int lda, const T* b, int ldb, T beta,
                     T* c, int ldc) {
    return hostEntry<T>([&](Staging& staging) {
        // Must come first: it upper-cases uplo and trans in the captured parameters, and it tests
        // lda, ldb and ldc as the caller gave them, before the staged leading dimensions take
        // their place.
        syr2kCheckArgs(uplo, trans, n, k, a, lda, b, ldb, c, ldc);
        // Relies on the upper-casing above; a lower-case 'n' would compare unequal and swap the
        // extents of A and B.
        const bool plain = trans == 'N';
        // With n = 3 and k = 2, 'N' stages A as 3 x 2 and 'T' as 2 x 3.
        const auto dA = staging.operand(plain ? n : k, plain ? k : n, a, lda, Read);
        const auto dB = staging.operand(plain ? n : k, plain ? k : n, b, ldb, Read);
        // The update writes only the uplo triangle but the whole square is staged, so C has to
        // start from the caller's values for the other triangle to come back unchanged.
        const auto dC = staging.operand(n, n, c, ldc, ReadWrite);
        // Checks run again here, now against the staged leading dimensions. The nested call's
        // status is returned so that hostEntry receives its failure.
        return deviceSyr2k<T>(uplo, trans, n, k, alpha, dA.data, dA.ld, dB.data, dB.ld, beta, dC.data, dC.ld);
    });
}

template <class T>
vexaStatus hostHer2k(char uplo, char trans, int n, int k, T alpha, const T* a, int lda, const T* b, int ldb,
                     RealOf<T> beta, T* c, int ldc) {
    return hostEntry<T>([&](Staging& staging) {
        // Upper-cases trans before the comparison below and rejects negative n or k before they
        // become staging extents.
        her2kCheckArgs(uplo, trans, n, k, a, lda, b, ldb, c, ldc);
        const bool plain = trans == 'N';
        const auto dA = staging.operand(plain ? n : k, plain ? k : n, a, lda, Read);
        const auto dB = staging.operand(plain ? n : k, plain ? k : n, b, ldb, Read);
        // ReadWrite even for beta = 0, since the triangle opposite uplo must keep the caller's
        // elements.
        const auto dC = staging.operand(n, n, c, ldc, ReadWrite);
        return deviceHer2k<T>(uplo, trans, n, k, alpha, dA.data, dA.ld, dB.data, dB.ld, beta, dC.data, dC.ld);
    });
}

}  // namespace

}  // namespace vexa

// P is pasted into the names, so S yields vexaDeviceSsyr2k and vexaSsyr2k. Beta has the public
// element type here and needs fromPublic, unlike the real beta of her2k.
#define VEXA_SYR2K_EXPORTS(P, T, Public)                                                                          \
    vexaStatus vexaDevice##P##syr2k(char uplo, char trans, int n, int k, Public alpha, const Public* a, int lda,  \
                                    const Public* b, int ldb, Public beta, Public* c, int ldc) {                 \
        return vexa::deviceSyr2k<T>(uplo, trans, n, k, vexa::fromPublic(alpha), vexa::fromPublic(a), lda,        \
                                    vexa::fromPublic(b), ldb, vexa::fromPublic(beta), vexa::fromPublic(c), ldc); \
    }                                                                                                             \
    vexaStatus vexa##P##syr2k(char uplo, char trans, int n, int k, Public alpha, const Public* a, int lda,        \
                              const Public* b, int ldb, Public beta, Public* c, int ldc) {                       \
        return vexa::hostSyr2k<T>(uplo, trans, n, k, vexa::fromPublic(alpha), vexa::fromPublic(a), lda,          \
                                  vexa::fromPublic(b), ldb, vexa::fromPublic(beta), vexa::fromPublic(c), ldc);   \
    }
VEXA_BLAS_PRECISIONS(VEXA_SYR2K_EXPORTS)
#undef VEXA_SYR2K_EXPORTS

#define VEXA_HER2K_EXPORTS(P, T, Public)                                                                          \
    vexaStatus vexaDevice##P##her2k(char uplo, char trans, int n, int k, Public alpha, const Public* a, int lda,  \
                                    const Public* b, int ldb, vexa::RealOf<T> beta, Public* c, int ldc) {        \
        return vexa::deviceHer2k<T>(uplo, trans, n, k, vexa::fromPublic(alpha), vexa::fromPublic(a), lda,        \
                                    vexa::fromPublic(b), ldb, beta, vexa::fromPublic(c), ldc);                   \
    }                                                                                                             \
    vexaStatus vexa##P##her2k(char uplo, char trans, int n, int k, Public alpha, const Public* a, int lda,        \
                              const Public* b, int ldb, vexa::RealOf<T> beta, Public* c, int ldc) {              \
        return vexa::hostHer2k<T>(uplo, trans, n, k, vexa::fromPublic(alpha), vexa::fromPublic(a), lda,          \
                                  vexa::fromPublic(b), ldb, beta, vexa::fromPublic(c), ldc);                     \
    }
VEXA_BLAS_COMPLEX_PRECISIONS(VEXA_HER2K_EXPORTS)
#undef VEXA_HER2K_EXPORTS
