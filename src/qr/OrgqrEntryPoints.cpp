// orgqr (S, D) and ungqr (C, Z) in device and host form; none exported.
#include "blas/BlasEntry.h"
#include "qr/FamilyEntry.h"
#include "qr/Orgqr.h"
#include "qr/QrEntryPoints.h"

namespace vexa {

// The routine is fixed as orgqr<T> whatever name is pasted, so deviceCungqrImpl runs the same
// template as deviceSorgqrImpl. No check is passed because orgqr tests its own arguments first.
#define VEXA_ORGQR_STATUS_FRAME(P, T, name)                                        \
    vexaStatus device##P##name##Impl(int m, int n, int k, T* a, int lda, T* tau) { \
        return qr::deviceGeneration<T, orgqr<T>>(m, n, k, a, lda, tau);            \
    }
// Complex needs no qualifier here, as these expansions sit inside namespace vexa.
VEXA_ORGQR_STATUS_FRAME(S, float, orgqr)
VEXA_ORGQR_STATUS_FRAME(D, double, orgqr)
VEXA_ORGQR_STATUS_FRAME(C, Complex<float>, ungqr)
VEXA_ORGQR_STATUS_FRAME(Z, Complex<double>, ungqr)
#undef VEXA_ORGQR_STATUS_FRAME

}  // namespace vexa

// Expanded at global scope, hence the vexa:: qualifiers. The device form goes through the Impl
// function above; the host form bypasses it and hands hostGeneration the argument check as well as
// the routine.
#define VEXA_ORGQR_FORMS(P, T, Public, name)                                                                        \
    vexaStatus vexaDevice##P##name(int m, int n, int k, Public* a, int lda, Public* tau) {                          \
        return vexa::device##P##name##Impl(m, n, k, vexa::fromPublic(a), lda, vexa::fromPublic(tau));               \
    }                                                                                                               \
    vexaStatus vexa##P##name(int m, int n, int k, Public* a, int lda, Public* tau) {                                \
        return vexa::qr::hostGeneration<T, vexa::orgqrCheckArgs, vexa::orgqr<T>>(m, n, k, vexa::fromPublic(a), lda, \
                                                                                 vexa::fromPublic(tau));            \
    }
// P and name are pasted: C with ungqr gives vexaDeviceCungqr and vexaCungqr.
VEXA_ORGQR_FORMS(S, float, float, orgqr)
VEXA_ORGQR_FORMS(D, double, double, orgqr)
VEXA_ORGQR_FORMS(C, vexa::Complex<float>, vexaFloatComplex, ungqr)
VEXA_ORGQR_FORMS(Z, vexa::Complex<double>, vexaDoubleComplex, ungqr)
#undef VEXA_ORGQR_FORMS
