// geev in S, D, C, Z, device and host form; none exported. The real forms return the
// eigenvalues as wr + i wi, the complex forms as w.
#include "blas/BlasEntry.h"
#include "ev/EvEntryPoints.h"
#include "ev/Geev.h"
#include "runtime/EntryFrame.h"

namespace vexa {

namespace {

// The device body of every form: w2 is wi for the real types, unused for the complex
// ones.
template <class T>
vexaStatus deviceGeev(char jobvl, char jobvr, int n, T* a, int lda, T* w1, T* w2, T* vl, int ldvl, T* vr,
                      int ldvr) {
    // geev returns nothing and reports failure by throwing, so the vexaStatus comes from
    // deviceEntry. geev also runs the argument check itself, which is why none stands here.
    return deviceEntry<T>([&] {
        // The branch has to be taken at compile time: the complex geev has no wi parameter, so the
        // call with w2 would not compile for a complex T.
        if constexpr (isComplex<T>)
            geev<T>(jobvl, jobvr, n, a, lda, w1, vl, ldvl, vr, ldvr);
        else
            geev<T>(jobvl, jobvr, n, a, lda, w1, w2, vl, ldvl, vr, ldvr);
    });
}

// An eigenvector matrix: an output when its letter (already upper-cased) is 'V',
// otherwise not staged and handed on as null with leading dimension 1.
template <class T>
DeviceMatrix<T> stageVectors(Staging& staging, char job, int n, T* v, int ldv) {
    // With 'N' the caller's pointer and leading dimension are dropped. The 1 is still needed,
    // because geev repeats the check on the staged arguments and that check wants ldvl and ldvr >=
    // 1 even when no vectors are requested.
    if (job != 'V') return {nullptr, 1};
    return staging.matrix(n, n, v, ldv, Write);
}

// The host form of every type; the check has upper-cased the letters.
template <class T>
vexaStatus hostGeev(char jobvl, char jobvr, int n, T* a, int lda, T* w1, T* w2, T* vl, int ldvl, T* vr, int ldvr) {
    return hostEntry<T>([&](Staging& staging) {
        // The check has to precede the staging. It refuses a bad n or leading dimension before
        // they size a staged matrix, and it upper-cases the local jobvl and jobvr, without which
        // stageVectors would treat 'v' as no vectors. It also sees the caller's own ldvl and ldvr,
        // so a 0 is refused with 'N' too, before stageVectors puts 1 in its place.
        if constexpr (isComplex<T>)
            geevCheckArgsComplex(jobvl, jobvr, n, a, lda, w1, vl, ldvl, vr, ldvr);
        else
            geevCheckArgsReal(jobvl, jobvr, n, a, lda, w1, w2, vl, ldvl, vr, ldvr);
        // Both directions are needed: geev reads the matrix and then overwrites it with what the
        // Hessenberg QR iteration leaves.
        const auto dA = staging.matrix(n, n, a, lda, ReadWrite);
        T* const dW1 = staging.vector(n, w1, Write);
        // The complex forms pass w2 as null and have a single eigenvalue vector, so for them
        // nothing is staged here.
        T* const dW2 = isComplex<T> ? nullptr : staging.vector(n, w2, Write);
        const auto dVl = stageVectors(staging, jobvl, n, vl, ldvl);
        const auto dVr = stageVectors(staging, jobvr, n, vr, ldvr);
        // From here on the leading dimensions are those of the staged matrices (dA.ld, not lda).
        // The status of the device body becomes the result of the lambda.
        return deviceGeev<T>(jobvl, jobvr, n, dA.data, dA.ld, dW1, dW2, dVl.data, dVl.ld, dVr.data, dVr.ld);
    });
}

}  // namespace

// P is pasted into the name, so S gives deviceSgeevImpl. P and T have to be paired correctly where
// the macro is used, since nothing here ties the letter to the type.
#define VEXA_GEEV_REAL_FRAME(P, T)                                                                              \
    vexaStatus device##P##geevImpl(char jobvl, char jobvr, int n, T* a, int lda, T* wr, T* wi, T* vl, int ldvl, \
                                   T* vr, int ldvr) {                                                           \
        return deviceGeev<T>(jobvl, jobvr, n, a, lda, wr, wi, vl, ldvl, vr, ldvr);                              \
    }
// The null takes the place of w2, which deviceGeev does not touch for a complex T.
#define VEXA_GEEV_COMPLEX_FRAME(P, T)                                                                           \
    vexaStatus device##P##geevImpl(char jobvl, char jobvr, int n, T* a, int lda, T* w, T* vl, int ldvl, T* vr,  \
                                   int ldvr) {                                                                  \
        return deviceGeev<T>(jobvl, jobvr, n, a, lda, w, nullptr, vl, ldvl, vr, ldvr);                          \
    }
VEXA_GEEV_REAL_FRAME(S, float)
VEXA_GEEV_REAL_FRAME(D, double)
VEXA_GEEV_COMPLEX_FRAME(C, Complex<float>)
VEXA_GEEV_COMPLEX_FRAME(Z, Complex<double>)
#undef VEXA_GEEV_REAL_FRAME
#undef VEXA_GEEV_COMPLEX_FRAME

vexaStatus hostSgeevImpl(char jobvl, char jobvr, int n, float* a, int lda, float* wr, float* wi, float* vl,
                         int ldvl, float* vr, int ldvr) {
    // This function has external linkage, unlike hostGeev in the unnamed namespace. vexaSgeev goes
    // through it, while the D, C and Z host forms call hostGeev directly.
    return hostGeev<float>(jobvl, jobvr, n, a, lda, wr, wi, vl, ldvl, vr, ldvr);
}

}  // namespace vexa

vexaStatus vexaDeviceSgeev(char jobvl, char jobvr, int n, float* a, int lda, float* wr, float* wi, float* vl,
                           int ldvl, float* vr, int ldvr) {
    return vexa::deviceSgeevImpl(jobvl, jobvr, n, a, lda, wr, wi, vl, ldvl, vr, ldvr);
}
vexaStatus vexaSgeev(char jobvl, char jobvr, int n, float* a, int lda, float* wr, float* wi, float* vl, int ldvl,
                     float* vr, int ldvr) {
    return vexa::hostSgeevImpl(jobvl, jobvr, n, a, lda, wr, wi, vl, ldvl, vr, ldvr);
}
vexaStatus vexaDeviceDgeev(char jobvl, char jobvr, int n, double* a, int lda, double* wr, double* wi, double* vl,
                           int ldvl, double* vr, int ldvr) {
    return vexa::deviceDgeevImpl(jobvl, jobvr, n, a, lda, wr, wi, vl, ldvl, vr, ldvr);
}
vexaStatus vexaDgeev(char jobvl, char jobvr, int n, double* a, int lda, double* wr, double* wi, double* vl,
                     int ldvl, double* vr, int ldvr) {
    return vexa::hostGeev<double>(jobvl, jobvr, n, a, lda, wr, wi, vl, ldvl, vr, ldvr);
}

// P = C defines vexaDeviceCgeev and vexaCgeev. Public is the element type of the signature and T
// the internal one; fromPublic converts each pointer before the call. The null in the host form
// fills the wi argument, which hostGeev ignores for complex types.
#define VEXA_GEEV_COMPLEX_FORMS(P, T, Public)                                                                    \
    vexaStatus vexaDevice##P##geev(char jobvl, char jobvr, int n, Public* a, int lda, Public* w, Public* vl,     \
                                   int ldvl, Public* vr, int ldvr) {                                             \
        return vexa::device##P##geevImpl(jobvl, jobvr, n, vexa::fromPublic(a), lda, vexa::fromPublic(w),        \
                                         vexa::fromPublic(vl), ldvl, vexa::fromPublic(vr), ldvr);                \
    }                                                                                                            \
    vexaStatus vexa##P##geev(char jobvl, char jobvr, int n, Public* a, int lda, Public* w, Public* vl, int ldvl, \
                             Public* vr, int ldvr) {                                                             \
        return vexa::hostGeev<T>(jobvl, jobvr, n, vexa::fromPublic(a), lda, vexa::fromPublic(w), nullptr,        \
                                 vexa::fromPublic(vl), ldvl, vexa::fromPublic(vr), ldvr);                        \
    }
VEXA_GEEV_COMPLEX_FORMS(C, vexa::Complex<float>, vexaFloatComplex)
VEXA_GEEV_COMPLEX_FORMS(Z, vexa::Complex<double>, vexaDoubleComplex)
#undef VEXA_GEEV_COMPLEX_FORMS
