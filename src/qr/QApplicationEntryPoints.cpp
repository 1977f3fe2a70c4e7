// ormlq, ormql, ormrq (S, D) and unmlq, unmql, unmrq (C, Z) in device and host form;
// none exported.
#include "blas/BlasEntry.h"
#include "qr/FamilyEntryPoints.h"
#include "qr/Ormlq.h"
#include "qr/Ormql.h"
#include "qr/Ormrq.h"
#include "runtime/EntryFrame.h"

namespace vexa {

namespace {

template <class T>
using ApplicationDriver = void (*)(char, char, int, int, int, const T*, int, const T*, T*, int);
using ApplicationCheck = void (*)(char&, char&, int, int, int, const void*, int, const void*, const void*, int);

template <class T, ApplicationDriver<T> driver>
vexaStatus deviceApplication(char side, char trans, int m, int n, int k, T* a, int lda, T* tau, T* c, int ldc) {
    return deviceEntry<T>([&] { driver(side, trans, m, n, k, a, lda, tau, c, ldc); });
}

// A (k x nq by rows or nq x k by columns) and tau only read; C read and written, copied
// back whatever the status. A call with nothing to apply stages nothing.
template <class T, ApplicationCheck check, ApplicationDriver<T> driver, bool rowwise>
vexaStatus hostApplication(char side, char trans, int m, int n, int k, T* a, int lda, T* tau, T* c, int ldc) {
    return hostEntry<T>([&](Staging& staging) {
        check(side, trans, m, n, k, a, lda, tau, c, ldc);
        if (m == 0 || n == 0 || k == 0) return vexaNoError;
        const int nq = side == 'L' ? m : n;
        const auto dA = staging.operand(rowwise ? k : nq, rowwise ? nq : k, a, lda, Read);
        T* const dTau = staging.vector(k, tau, Read);
        const auto dC = staging.operand(m, n, c, ldc, ReadWrite);
        return deviceApplication<T, driver>(side, trans, m, n, k, dA.data, dA.ld, dTau, dC.data, dC.ld);
    });
}

}  // namespace

#define VEXA_APPLICATION_STATUS_FRAME(P, T, name, driver)                                                      \
    vexaStatus device##P##name##Impl(char side, char trans, int m, int n, int k, T* a, int lda, T* tau, T* c,   \
                                     int ldc) {                                                                \
        return deviceApplication<T, driver<T>>(side, trans, m, n, k, a, lda, tau, c, ldc);                     \
    }
#define VEXA_APPLICATION_STATUS_FRAMES(P, T, lq, ql, rq) \
    VEXA_APPLICATION_STATUS_FRAME(P, T, lq, ormlq)       \
    VEXA_APPLICATION_STATUS_FRAME(P, T, ql, ormql)       \
    VEXA_APPLICATION_STATUS_FRAME(P, T, rq, ormrq)
VEXA_APPLICATION_STATUS_FRAMES(S, float, ormlq, ormql, ormrq)
VEXA_APPLICATION_STATUS_FRAMES(D, double, ormlq, ormql, ormrq)
VEXA_APPLICATION_STATUS_FRAMES(C, Complex<float>, unmlq, unmql, unmrq)
VEXA_APPLICATION_STATUS_FRAMES(Z, Complex<double>, unmlq, unmql, unmrq)
#undef VEXA_APPLICATION_STATUS_FRAMES
#undef VEXA_APPLICATION_STATUS_FRAME

}  // namespace vexa

#define VEXA_APPLICATION_FORM(P, T, Public, name, driver, rowwise)                                                  \
    vexaStatus vexaDevice##P##name(char side, char trans, int m, int n, int k, Public* a, int lda, Public* tau,      \
                                   Public* c, int ldc) {                                                            \
        return vexa::device##P##name##Impl(side, trans, m, n, k, vexa::fromPublic(a), lda, vexa::fromPublic(tau),   \
                                           vexa::fromPublic(c), ldc);                                               \
    }                                                                                                               \
    vexaStatus vexa##P##name(char side, char trans, int m, int n, int k, Public* a, int lda, Public* tau, Public* c, \
                             int ldc) {                                                                             \
        return vexa::hostApplication<T, vexa::driver##CheckArgs, vexa::driver<T>, rowwise>(                         \
            side, trans, m, n, k, vexa::fromPublic(a), lda, vexa::fromPublic(tau), vexa::fromPublic(c), ldc);       \
    }
#define VEXA_APPLICATION_FORMS(P, T, Public, lq, ql, rq)  \
    VEXA_APPLICATION_FORM(P, T, Public, lq, ormlq, true)  \
    VEXA_APPLICATION_FORM(P, T, Public, ql, ormql, false) \
    VEXA_APPLICATION_FORM(P, T, Public, rq, ormrq, true)
VEXA_APPLICATION_FORMS(S, float, float, ormlq, ormql, ormrq)
VEXA_APPLICATION_FORMS(D, double, double, ormlq, ormql, ormrq)
VEXA_APPLICATION_FORMS(C, vexa::Complex<float>, vexaFloatComplex, unmlq, unmql, unmrq)
VEXA_APPLICATION_FORMS(Z, vexa::Complex<double>, vexaDoubleComplex, unmlq, unmql, unmrq)
#undef VEXA_APPLICATION_FORMS
#undef VEXA_APPLICATION_FORM
