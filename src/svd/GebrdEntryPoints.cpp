// gebrd and orgbr (S, D) / ungbr (C, Z) in device and host form; none exported.
#include "blas/BlasEntry.h"
#include "runtime/EntryFrame.h"
#include "svd/Gebrd.h"
#include "svd/Orgbr.h"
#include "svd/SvdEntryPoints.h"

#include <algorithm>

namespace vexa {

namespace {

// gebrd signals bad arguments by throwing and has no return value, so the status comes from
// deviceEntry. The host form ends in this function too, with staged pointers.
template <class T>
vexaStatus deviceGebrd(int m, int n, T* a, int lda, RealOf<T>* d, RealOf<T>* e, T* tauq, T* taup) {
    return deviceEntry<T>([&] { gebrd<T>(m, n, a, lda, d, e, tauq, taup); });
}

// One template serves both orgbr and ungbr: the element type selects the arithmetic, and the two
// names appear only in the macros below.
template <class T>
vexaStatus deviceOrgbr(char vect, int m, int n, int k, T* a, int lda, T* tau) {
    return deviceEntry<T>([&] { orgbr<T>(vect, m, n, k, a, lda, tau); });
}

// A read and written; d, e, tauq and taup only written; e only when it holds an
// element (min(m, n) < 2 accepts a null e).
template <class T>
vexaStatus hostGebrd(int m, int n, T* a, int lda, RealOf<T>* d, RealOf<T>* e, T* tauq, T* taup) {
    return hostEntry<T>([&](Staging& staging) {
        // Tests the caller's pointers before staging, so a null array is reported under its own
        // argument number.
        gebrdCheckArgs(m, n, a, lda, d, e, tauq, taup);
        // Past this point k >= 1, which keeps the length k - 1 of e from going negative.
        if (m == 0 || n == 0) return vexaNoError;
        const int k = std::min(m, n);
        const auto dA = staging.matrix(m, n, a, lda, ReadWrite);
        RealOf<T>* const dD = staging.vector(k, d, Write);
        // For m = 5, n = 3, k is 3 and e holds 2 elements; for m = 5, n = 1 it holds none and is
        // staged as Absent, which gebrd's own check accepts because it requires e only from min(m,
        // n) = 2 on.
        RealOf<T>* const dE = staging.vector(k - 1, e, k > 1 ? Write : Absent);
        T* const dTauq = staging.vector(k, tauq, Write);
        T* const dTaup = staging.vector(k, taup, Write);
        // The staged matrix brings its own leading dimension, so dA.ld must go with dA.data in
        // place of the caller's lda.
        return deviceGebrd<T>(m, n, dA.data, dA.ld, dD, dE, dTauq, dTaup);
    });
}

// A read and written; tau only read. With k = 0 tau has no device copy, and a
// placeholder that is never read stands for it.
template <class T>
vexaStatus hostOrgbr(char vect, int m, int n, int k, T* a, int lda, T* tau) {
    return hostEntry<T>([&](Staging& staging) {
        // Takes vect by address, so it has to come before the comparison with 'Q' and the device
        // call, which both use the letter it leaves there.
        orgbrCheckArgs(&vect, m, n, k, a, lda, tau);
        if (m == 0 || n == 0) return vexaNoError;
        // The number of elements of tau to stage: min(m, k) for 'Q', otherwise min(n, k). With m =
        // 6, n = 3, k = 4 that is 4 for 'Q' and 3 for the other case. The device call still
        // receives k itself, not g.
        const int g = std::min(vect == 'Q' ? m : n, k);
        const auto dA = staging.matrix(m, n, a, lda, ReadWrite);
        T* const dTau = nonNullStaging(staging.vector(g, tau, Read));
        return deviceOrgbr<T>(vect, m, n, k, dA.data, dA.ld, dTau);
    });
}

}  // namespace

// gen is both pasted into the function name and left out of the gebrd name, so one expansion with
// S and orgbr defines deviceSgebrdImpl and deviceSorgbrImpl.
#define VEXA_BRD_STATUS_FRAMES(P, T, gen)                                                                        \
    vexaStatus device##P##gebrdImpl(int m, int n, T* a, int lda, RealOf<T>* d, RealOf<T>* e, T* tauq,           \
                                    T* taup) {                                                                  \
        return deviceGebrd<T>(m, n, a, lda, d, e, tauq, taup);                                                  \
    }                                                                                                           \
    vexaStatus device##P##gen##Impl(char vect, int m, int n, int k, T* a, int lda, T* tau) {                    \
        return deviceOrgbr<T>(vect, m, n, k, a, lda, tau);                                                      \
    }
// The precisions are written out one by one because the second routine's name depends on the type:
// orgbr for real elements, ungbr for complex ones.
VEXA_BRD_STATUS_FRAMES(S, float, orgbr)
VEXA_BRD_STATUS_FRAMES(D, double, orgbr)
VEXA_BRD_STATUS_FRAMES(C, Complex<float>, ungbr)
VEXA_BRD_STATUS_FRAMES(Z, Complex<double>, ungbr)
#undef VEXA_BRD_STATUS_FRAMES

}  // namespace vexa

// Defines four functions per precision at global scope: device and host forms of gebrd and of the
// routine named by gen. Device forms call the Impl functions above; host forms call the staging
// templates directly. Public is the element type in the signatures and T the internal one, with
// fromPublic converting the pointers between them.
#define VEXA_BRD_FORMS(P, T, Public, gen)                                                                         \
    vexaStatus vexaDevice##P##gebrd(int m, int n, Public* a, int lda, vexa::RealOf<T>* d, vexa::RealOf<T>* e,    \
                                    Public* tauq, Public* taup) {                                                \
        return vexa::device##P##gebrdImpl(m, n, vexa::fromPublic(a), lda, d, e, vexa::fromPublic(tauq),          \
                                          vexa::fromPublic(taup));                                               \
    }                                                                                                            \
    vexaStatus vexa##P##gebrd(int m, int n, Public* a, int lda, vexa::RealOf<T>* d, vexa::RealOf<T>* e,          \
                              Public* tauq, Public* taup) {                                                      \
        return vexa::hostGebrd<T>(m, n, vexa::fromPublic(a), lda, d, e, vexa::fromPublic(tauq),                  \
                                  vexa::fromPublic(taup));                                                       \
    }                                                                                                            \
    vexaStatus vexaDevice##P##gen(char vect, int m, int n, int k, Public* a, int lda, Public* tau) {             \
        return vexa::device##P##gen##Impl(vect, m, n, k, vexa::fromPublic(a), lda, vexa::fromPublic(tau));       \
    }                                                                                                            \
    vexaStatus vexa##P##gen(char vect, int m, int n, int k, Public* a, int lda, Public* tau) {                   \
        return vexa::hostOrgbr<T>(vect, m, n, k, vexa::fromPublic(a), lda, vexa::fromPublic(tau));               \
    }
// Outside the namespace the complex types need their vexa:: prefix. For S and D, T and Public are
// the same type; for C and Z they differ, so an entry must pair matching precisions.
VEXA_BRD_FORMS(S, float, float, orgbr)
VEXA_BRD_FORMS(D, double, double, orgbr)
VEXA_BRD_FORMS(C, vexa::Complex<float>, vexaFloatComplex, ungbr)
VEXA_BRD_FORMS(Z, vexa::Complex<double>, vexaDoubleComplex, ungbr)
#undef VEXA_BRD_FORMS
