// gehrd and orghr (S, D) / unghr (C, Z) in device and host form; none exported. The two
// share their argument list and differ in the driver, the check and how tau is staged.
#include "blas/BlasEntry.h"
#include "ev/EvEntryPoints.h"
#include "ev/Gehrd.h"
#include "ev/Orghr.h"
#include "runtime/EntryFrame.h"

namespace vexa {

namespace {

// What sets the two routines apart.
template <class T>
struct Gehrd {
    // Forwards to the free function gehrd, which repeats the argument check, so the device form
    // needs no separate one.
    static void run(int n, int ilo, int ihi, T* a, int lda, T* tau) { gehrd<T>(n, ilo, ihi, a, lda, tau); }
    // Called directly only by the host form, which has to validate its arguments before it stages
    // them.
    static void check(int n, int ilo, int ihi, const T* a, int lda, const T* tau) {
        gehrdCheckArgs(n, ilo, ihi, a, lda, tau);
    }
    static constexpr StagingMode tauMode = Write;  // tau is an output
};
// Generates Q from what gehrd left: a holds the reflector vectors, tau their factors, and ilo and
// ihi have to be the values given to gehrd.
template <class T>
struct Orghr {
    static void run(int n, int ilo, int ihi, T* a, int lda, T* tau) { orghr<T>(n, ilo, ihi, a, lda, tau); }
    static void check(int n, int ilo, int ihi, const T* a, int lda, const T* tau) {
        orghrCheckArgs(n, ilo, ihi, a, lda, tau);
    }
    static constexpr StagingMode tauMode = Read;  // tau is only read
};

template <class Routine, class T>
vexaStatus deviceHessenberg(int n, int ilo, int ihi, T* a, int lda, T* tau) {
    // Routine is a type with a static run, so the choice between the two drivers is made at
    // compile time. The driver returns nothing; the status comes from deviceEntry.
    return deviceEntry<T>([&] { Routine::run(n, ilo, ihi, a, lda, tau); });
}

// A (n x n) read and written; tau of n - 1 elements (none for n <= 1, handed on as null).
template <class Routine, class T>
vexaStatus hostHessenberg(int n, int ilo, int ihi, T* a, int lda, T* tau) {
    return hostEntry<T>([&](Staging& staging) {
        // The check comes first and sees the caller's own values, so a bad n or lda is refused
        // before it sizes a staged matrix.
        Routine::check(n, ilo, ihi, a, lda, tau);
        // Both routines read the matrix and overwrite it: gehrd with H and the reflector vectors,
        // orghr with Q.
        const auto dA = staging.matrix(n, n, a, lda, ReadWrite);
        // The condition keeps the count from becoming -1 for n = 0. For gehrd, Write is enough
        // because the driver first sets all n - 1 factors to zero, so no element stays undefined
        // even when ilo..ihi is a small range.
        T* const dTau = staging.vector(n > 0 ? n - 1 : 0, tau, Routine::tauMode);
        // The driver gets the leading dimension of the staged matrix in place of lda, and its
        // status is returned through the lambda.
        return deviceHessenberg<Routine, T>(n, ilo, ihi, dA.data, dA.ld, dTau);
    });
}

}  // namespace

// gen is the name of the routine that generates Q, which differs between real and complex types: S
// with orghr gives deviceSorghrImpl, C with unghr gives deviceCunghrImpl. gehrd has the same name
// for all types and is written out.
#define VEXA_HESSENBERG_STATUS_FRAMES(P, T, gen)                                       \
    vexaStatus device##P##gen##Impl(int n, int ilo, int ihi, T* a, int lda, T* tau) {  \
        return deviceHessenberg<Orghr<T>, T>(n, ilo, ihi, a, lda, tau);                \
    }                                                                                  \
    vexaStatus device##P##gehrdImpl(int n, int ilo, int ihi, T* a, int lda, T* tau) {  \
        return deviceHessenberg<Gehrd<T>, T>(n, ilo, ihi, a, lda, tau);                \
    }
VEXA_HESSENBERG_STATUS_FRAMES(S, float, orghr)
VEXA_HESSENBERG_STATUS_FRAMES(D, double, orghr)
VEXA_HESSENBERG_STATUS_FRAMES(C, Complex<float>, unghr)
VEXA_HESSENBERG_STATUS_FRAMES(Z, Complex<double>, unghr)
#undef VEXA_HESSENBERG_STATUS_FRAMES

}  // namespace vexa

// Each use defines four functions, the device and host forms of both routines. The device forms go
// through the Impl functions above, while the host forms instantiate hostHessenberg directly with
// the matching routine type. fromPublic converts the pointers from the public element type to the
// internal one.
#define VEXA_HESSENBERG_FORMS(P, T, Public, gen)                                                                   \
    vexaStatus vexaDevice##P##gen(int n, int ilo, int ihi, Public* a, int lda, Public* tau) {                      \
        return vexa::device##P##gen##Impl(n, ilo, ihi, vexa::fromPublic(a), lda, vexa::fromPublic(tau));          \
    }                                                                                                              \
    vexaStatus vexa##P##gen(int n, int ilo, int ihi, Public* a, int lda, Public* tau) {                            \
        return vexa::hostHessenberg<vexa::Orghr<T>, T>(n, ilo, ihi, vexa::fromPublic(a), lda,                      \
                                                       vexa::fromPublic(tau));                                     \
    }                                                                                                              \
    vexaStatus vexaDevice##P##gehrd(int n, int ilo, int ihi, Public* a, int lda, Public* tau) {                    \
        return vexa::device##P##gehrdImpl(n, ilo, ihi, vexa::fromPublic(a), lda, vexa::fromPublic(tau));           \
    }                                                                                                              \
    vexaStatus vexa##P##gehrd(int n, int ilo, int ihi, Public* a, int lda, Public* tau) {                          \
        return vexa::hostHessenberg<vexa::Gehrd<T>, T>(n, ilo, ihi, vexa::fromPublic(a), lda,                      \
                                                       vexa::fromPublic(tau));                                     \
    }
// For S and D the public and internal element types are the same; C and Z name two different
// types.
VEXA_HESSENBERG_FORMS(S, float, float, orghr)
VEXA_HESSENBERG_FORMS(D, double, double, orghr)
VEXA_HESSENBERG_FORMS(C, vexa::Complex<float>, vexaFloatComplex, unghr)
VEXA_HESSENBERG_FORMS(Z, vexa::Complex<double>, vexaDoubleComplex, unghr)
#undef VEXA_HESSENBERG_FORMS
