// ormqr (S, D) and unmqr (C, Z) in device and host form; none exported.
#include "blas/BlasEntry.h"
#include "qr/Ormqr.h"
#include "qr/QrEntryPoints.h"
#include "runtime/EntryFrame.h"

namespace vexa {

namespace {

template <class T>
vexaStatus deviceOrmqr(char side, char trans, int m, int n, int k, T* a, int lda, T* tau, T* c, int ldc) {
    return deviceEntry<T>([&] { ormqr<T>(side, trans, m, n, k, a, lda, tau, c, ldc); });
}

// A (nq x k) and tau only read; C read and written, copied back whatever the status.
template <class T>
vexaStatus hostOrmqr(char side, char trans, int m, int n, int k, T* a, int lda, T* tau, T* c, int ldc) {
    return hostEntry<T>([&](Staging& staging) {
        ormqrCheckArgs(side, trans, m, n, k, a, lda, tau, c, ldc);
        const int nq = side == 'L' ? m : n;
        const auto dA = staging.operand(nq, k, a, lda, Read);
        T* const dTau = staging.vector(k, tau, Read);
        const auto dC = staging.operand(m, n, c, ldc, ReadWrite);
        return deviceOrmqr<T>(side, trans, m, n, k, dA.data, dA.ld, dTau, dC.data, dC.ld);
    });
}

}  // namespace

#define VEXA_ORMQR_STATUS_FRAME(P, T, name)                                                                  \
    vexaStatus device##P##name##Impl(char side, char trans, int m, int n, int k, T* a, int lda, T* tau, T* c, \
                                     int ldc) {                                                              \
        return deviceOrmqr<T>(side, trans, m, n, k, a, lda, tau, c, ldc);                                    \
    }
VEXA_ORMQR_STATUS_FRAME(S, float, ormqr)
VEXA_ORMQR_STATUS_FRAME(D, double, ormqr)
VEXA_ORMQR_STATUS_FRAME(C, Complex<float>, unmqr)
VEXA_ORMQR_STATUS_FRAME(Z, Complex<double>, unmqr)
#undef VEXA_ORMQR_STATUS_FRAME

}  // namespace vexa

#define VEXA_ORMQR_FORMS(P, T, Public, name)                                                                        \
    vexaStatus vexaDevice##P##name(char side, char trans, int m, int n, int k, Public* a, int lda, Public* tau,      \
                                   Public* c, int ldc) {                                                            \
        return vexa::device##P##name##Impl(side, trans, m, n, k, vexa::fromPublic(a), lda, vexa::fromPublic(tau),   \
                                           vexa::fromPublic(c), ldc);                                               \
    }                                                                                                               \
    vexaStatus vexa##P##name(char side, char trans, int m, int n, int k, Public* a, int lda, Public* tau, Public* c, \
                             int ldc) {                                                                             \
        return vexa::hostOrmqr<T>(side, trans, m, n, k, vexa::fromPublic(a), lda, vexa::fromPublic(tau),            \
                                  vexa::fromPublic(c), ldc);                                                        \
    }
VEXA_ORMQR_FORMS(S, float, float, ormqr)
VEXA_ORMQR_FORMS(D, double, double, ormqr)
VEXA_ORMQR_FORMS(C, vexa::Complex<float>, vexaFloatComplex, unmqr)
VEXA_ORMQR_FORMS(Z, vexa::Complex<double>, vexaDoubleComplex, unmqr)
#undef VEXA_ORMQR_FORMS
