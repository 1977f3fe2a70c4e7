// Entry points of potrf, potrs and posv. A host form checks the caller's values, stages
// the arrays and calls the status frame of the same routine, whose driver checks again.
#include "solvers/CholeskyEntryPoints.h"

#include "blas/BlasEntry.h"
#include "runtime/EntryFrame.h"
#include "solvers/Cholesky.h"

namespace vexa {

namespace {

// potrf reports bad arguments and a failed minor by throwing, so it runs inside the callable given
// to deviceEntry, and what deviceEntry returns is the status handed back. Here a is a device
// pointer.
template <class T>
vexaStatus potrfFrame(char uplo, int n, T* a, int lda) {
    return deviceEntry<T>([&] { potrf<T>(uplo, n, a, lda); });
}

// Here a is the caller's host array. The lambda captures by reference, so the upper-casing done by
// checkPotrf reaches the frame: a caller's 'l' arrives there as 'L'.
template <class T>
vexaStatus potrfHostForm(char uplo, int n, T* a, int lda) {
    return hostEntry<T>([&](Staging& staging) {
        // Must come before staging, which takes its sizes from n and lda: with n = 4 and lda = 3
        // this raises -4 and no operand is requested.
        checkPotrf(uplo, n, a, lda);
        // ReadWrite because the factor replaces A.
        const auto dA = staging.operand(n, n, a, lda, ReadWrite);
        // The staged array has its own leading dimension, so dA.ld goes on and not the caller's
        // lda.
        return potrfFrame<T>(uplo, n, dA.data, dA.ld);
    });
}

// potrs and posv share their argument list and their staging but for A's mode.
template <class T>
using SolveDriver = void (*)(char, int, int, T*, int, T*, int);
using SolveCheck = void (*)(char&, int, int, const void*, int, const void*, int);

// potrs takes A as const T*, so its address does not convert to SolveDriver<T>, whose A is T*.
// This wrapper supplies the matching signature; posv has it already.
template <class T>
void potrsDriver(char uplo, int n, int nrhs, T* a, int lda, T* b, int ldb) {
    potrs<T>(uplo, n, nrhs, a, lda, b, ldb);
}

template <class T, SolveDriver<T> driver>
vexaStatus solveFrame(char uplo, int n, int nrhs, T* a, int lda, T* b, int ldb) {
    return deviceEntry<T>([&] { driver(uplo, n, nrhs, a, lda, b, ldb); });
}

// check and driver must belong to the same routine, since the checks differ: with n = 3, nrhs = 0
// and A null, checkPotrs accepts the call while posvCheckArgs raises -4, because posv still
// factors A.
template <class T, SolveCheck check, SolveDriver<T> driver, StagingMode modeOfA>
vexaStatus solveHostForm(char uplo, int n, int nrhs, T* a, int lda, T* b, int ldb) {
    return hostEntry<T>([&](Staging& staging) {
        check(uplo, n, nrhs, a, lda, b, ldb);
        // potrs only reads the factor, while posv overwrites A with it, hence the mode as a
        // parameter.
        const auto dA = staging.operand(n, n, a, lda, modeOfA);
        // B is n x nrhs and ReadWrite, as the solution overwrites the right-hand sides.
        const auto dB = staging.operand(n, nrhs, b, ldb, ReadWrite);
        return solveFrame<T, driver>(uplo, n, nrhs, dA.data, dA.ld, dB.data, dB.ld);
    });
}

}  // namespace

// P is pasted into the name, so P = S gives deviceSpotrfImpl. These are ordinary functions around
// the templates above, which are local to this file.
#define VEXA_CHOLESKY_FRAMES(P, T)                                                                         \
    vexaStatus device##P##potrfImpl(char uplo, int n, T* a, int lda) { return potrfFrame<T>(uplo, n, a, lda); } \
    vexaStatus device##P##potrsImpl(char uplo, int n, int nrhs, T* a, int lda, T* b, int ldb) {            \
        return solveFrame<T, potrsDriver<T>>(uplo, n, nrhs, a, lda, b, ldb);                               \
    }                                                                                                      \
    vexaStatus device##P##posvImpl(char uplo, int n, int nrhs, T* a, int lda, T* b, int ldb) {             \
        return solveFrame<T, posv<T>>(uplo, n, nrhs, a, lda, b, ldb);                                      \
    }
VEXA_CHOLESKY_FRAMES(S, float)
VEXA_CHOLESKY_FRAMES(D, double)
VEXA_CHOLESKY_FRAMES(C, Complex<float>)
VEXA_CHOLESKY_FRAMES(Z, Complex<double>)
#undef VEXA_CHOLESKY_FRAMES

}  // namespace vexa

// Expanded at global scope, hence the vexa:: qualifiers. The C linkage comes from the header's
// earlier declarations, so the parameter lists must stay identical to those; a differing one would
// define a separate C++ overload.
#define VEXA_CHOLESKY_FORMS(P, T, Public)                                                                          \
    vexaStatus vexaDevice##P##potrf(char uplo, int n, Public* a, int lda) {                                        \
        return vexa::device##P##potrfImpl(uplo, n, vexa::fromPublic(a), lda);                                      \
    }                                                                                                              \
    vexaStatus vexa##P##potrf(char uplo, int n, Public* a, int lda) {                                              \
        return vexa::potrfHostForm<T>(uplo, n, vexa::fromPublic(a), lda);                                          \
    }                                                                                                              \
    vexaStatus vexaDevice##P##potrs(char uplo, int n, int nrhs, Public* a, int lda, Public* b, int ldb) {          \
        return vexa::device##P##potrsImpl(uplo, n, nrhs, vexa::fromPublic(a), lda, vexa::fromPublic(b), ldb);      \
    }                                                                                                              \
    vexaStatus vexa##P##potrs(char uplo, int n, int nrhs, Public* a, int lda, Public* b, int ldb) {                \
        return vexa::solveHostForm<T, vexa::checkPotrs, vexa::potrsDriver<T>, vexa::Read>(                        \
            uplo, n, nrhs, vexa::fromPublic(a), lda, vexa::fromPublic(b), ldb);                                    \
    }                                                                                                              \
    vexaStatus vexaDevice##P##posv(char uplo, int n, int nrhs, Public* a, int lda, Public* b, int ldb) {           \
        return vexa::device##P##posvImpl(uplo, n, nrhs, vexa::fromPublic(a), lda, vexa::fromPublic(b), ldb);       \
    }                                                                                                              \
    vexaStatus vexa##P##posv(char uplo, int n, int nrhs, Public* a, int lda, Public* b, int ldb) {                 \
        return vexa::solveHostForm<T, vexa::posvCheckArgs, vexa::posv<T>, vexa::ReadWrite>(                       \
            uplo, n, nrhs, vexa::fromPublic(a), lda, vexa::fromPublic(b), ldb);                                    \
    }
// The list has to supply letter, element type and public type for each precision the header
// declares, or a declared form is left without a definition.
VEXA_BLAS_PRECISIONS(VEXA_CHOLESKY_FORMS)
#undef VEXA_CHOLESKY_FORMS
