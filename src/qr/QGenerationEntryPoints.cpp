// orglq, orgql, orgrq (S, D) and unglq, ungql, ungrq (C, Z) in device and host form;
// none exported.
#include "blas/BlasEntry.h"
#include "qr/FamilyEntryPoints.h"
#include "qr/Orglq.h"
#include "qr/Orgql.h"
#include "qr/Orgrq.h"
#include "runtime/EntryFrame.h"

namespace vexa {

namespace {

template <class T>
using GenerationDriver = void (*)(int, int, int, T*, int, T*);
using GenerationCheck = void (*)(int, int, int, const void*, int, const void*);

template <class T, GenerationDriver<T> driver>
vexaStatus deviceGeneration(int m, int n, int k, T* a, int lda, T* tau) {
    return deviceEntry<T>([&] { driver(m, n, k, a, lda, tau); });
}

// A read and written; tau only read (never copied back). With k = 0 tau has no device
// copy, and a placeholder that is never read stands for it.
template <class T, GenerationCheck check, GenerationDriver<T> driver>
vexaStatus hostGeneration(int m, int n, int k, T* a, int lda, T* tau) {
    return hostEntry<T>([&](Staging& staging) {
        check(m, n, k, a, lda, tau);
        const auto dA = staging.operand(m, n, a, lda, ReadWrite);
        T* const dTau = nonNullStaging(staging.vector(k, tau, Read));
        return deviceGeneration<T, driver>(m, n, k, dA.data, dA.ld, dTau);
    });
}

}  // namespace

#define VEXA_GENERATION_STATUS_FRAME(P, T, name, driver)                                \
    vexaStatus device##P##name##Impl(int m, int n, int k, T* a, int lda, T* tau) {      \
        return deviceGeneration<T, driver<T>>(m, n, k, a, lda, tau);                    \
    }
#define VEXA_GENERATION_STATUS_FRAMES(P, T, lq, ql, rq)     \
    VEXA_GENERATION_STATUS_FRAME(P, T, lq, orglq)           \
    VEXA_GENERATION_STATUS_FRAME(P, T, ql, orgql)           \
    VEXA_GENERATION_STATUS_FRAME(P, T, rq, orgrq)
VEXA_GENERATION_STATUS_FRAMES(S, float, orglq, orgql, orgrq)
VEXA_GENERATION_STATUS_FRAMES(D, double, orglq, orgql, orgrq)
VEXA_GENERATION_STATUS_FRAMES(C, Complex<float>, unglq, ungql, ungrq)
VEXA_GENERATION_STATUS_FRAMES(Z, Complex<double>, unglq, ungql, ungrq)
#undef VEXA_GENERATION_STATUS_FRAMES
#undef VEXA_GENERATION_STATUS_FRAME

}  // namespace vexa

#define VEXA_GENERATION_FORM(P, T, Public, name, driver)                                                     \
    vexaStatus vexaDevice##P##name(int m, int n, int k, Public* a, int lda, Public* tau) {                   \
        return vexa::device##P##name##Impl(m, n, k, vexa::fromPublic(a), lda, vexa::fromPublic(tau));        \
    }                                                                                                        \
    vexaStatus vexa##P##name(int m, int n, int k, Public* a, int lda, Public* tau) {                         \
        return vexa::hostGeneration<T, vexa::driver##CheckArgs, vexa::driver<T>>(m, n, k, vexa::fromPublic(a), \
                                                                                   lda, vexa::fromPublic(tau)); \
    }
#define VEXA_GENERATION_FORMS(P, T, Public, lq, ql, rq)   \
    VEXA_GENERATION_FORM(P, T, Public, lq, orglq)         \
    VEXA_GENERATION_FORM(P, T, Public, ql, orgql)         \
    VEXA_GENERATION_FORM(P, T, Public, rq, orgrq)
VEXA_GENERATION_FORMS(S, float, float, orglq, orgql, orgrq)
VEXA_GENERATION_FORMS(D, double, double, orglq, orgql, orgrq)
VEXA_GENERATION_FORMS(C, vexa::Complex<float>, vexaFloatComplex, unglq, ungql, ungrq)
VEXA_GENERATION_FORMS(Z, vexa::Complex<double>, vexaDoubleComplex, unglq, ungql, ungrq)
#undef VEXA_GENERATION_FORMS
#undef VEXA_GENERATION_FORM
