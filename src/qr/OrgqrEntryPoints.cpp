// orgqr (S, D) and ungqr (C, Z) in device and host form; none exported.
#include "blas/BlasEntry.h"
#include "qr/Orgqr.h"
#include "qr/QrEntryPoints.h"
#include "runtime/EntryFrame.h"

namespace vexa {

namespace {

template <class T>
vexaStatus deviceOrgqr(int m, int n, int k, T* a, int lda, T* tau) {
    return deviceEntry<T>([&] { orgqr<T>(m, n, k, a, lda, tau); });
}

// A read and written; tau only read (never copied back). With k = 0 tau has no device
// copy, and a placeholder that is never read stands for it.
template <class T>
vexaStatus hostOrgqr(int m, int n, int k, T* a, int lda, T* tau) {
    return hostEntry<T>([&](Staging& staging) {
        orgqrCheckArgs(m, n, k, a, lda, tau);
        const auto dA = staging.operand(m, n, a, lda, ReadWrite);
        T* const dTau = nonNullStaging(staging.vector(k, tau, Read));
        return deviceOrgqr<T>(m, n, k, dA.data, dA.ld, dTau);
    });
}

}  // namespace

#define VEXA_ORGQR_STATUS_FRAME(P, T, name)                                           \
    vexaStatus device##P##name##Impl(int m, int n, int k, T* a, int lda, T* tau) {    \
        return deviceOrgqr<T>(m, n, k, a, lda, tau);                                  \
    }
VEXA_ORGQR_STATUS_FRAME(S, float, orgqr)
VEXA_ORGQR_STATUS_FRAME(D, double, orgqr)
VEXA_ORGQR_STATUS_FRAME(C, Complex<float>, ungqr)
VEXA_ORGQR_STATUS_FRAME(Z, Complex<double>, ungqr)
#undef VEXA_ORGQR_STATUS_FRAME

}  // namespace vexa

#define VEXA_ORGQR_FORMS(P, T, Public, name)                                                               \
    vexaStatus vexaDevice##P##name(int m, int n, int k, Public* a, int lda, Public* tau) {                 \
        return vexa::device##P##name##Impl(m, n, k, vexa::fromPublic(a), lda, vexa::fromPublic(tau));      \
    }                                                                                                      \
    vexaStatus vexa##P##name(int m, int n, int k, Public* a, int lda, Public* tau) {                       \
        return vexa::hostOrgqr<T>(m, n, k, vexa::fromPublic(a), lda, vexa::fromPublic(tau));               \
    }
VEXA_ORGQR_FORMS(S, float, float, orgqr)
VEXA_ORGQR_FORMS(D, double, double, orgqr)
VEXA_ORGQR_FORMS(C, vexa::Complex<float>, vexaFloatComplex, ungqr)
VEXA_ORGQR_FORMS(Z, vexa::Complex<double>, vexaDoubleComplex, ungqr)
#undef VEXA_ORGQR_FORMS
