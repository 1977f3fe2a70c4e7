// Entry points of sytrf and hetrf. A host form checks the caller's values, stages A
// (read and written) and the pivots (written) and calls the status frame of the same
// routine, whose driver checks again; the staged arrays come back whatever the status.
#include "solvers/SytrfEntryPoints.h"

#include "blas/BlasEntry.h"
#include "runtime/EntryFrame.h"
#include "solvers/Sytrf.h"

namespace vexa {

namespace {

// The driver of a slot: sytrf, or hetrf for the Hermitian-named complex slots.
template <class T>
using SytrfDriver = void (*)(char, int, T*, int, int*);

template <class T>
vexaStatus sytrfFrame(SytrfDriver<T> driver, char uplo, int n, T* a, int lda, int* ipiv) {
    return deviceEntry<T>([&] { driver(uplo, n, a, lda, ipiv); });
}

template <class T>
vexaStatus sytrfHostForm(SytrfDriver<T> driver, char uplo, int n, T* a, int lda, int* ipiv) {
    return hostEntry<T>([&](Staging& staging) {
        checkSytrf(uplo, n, a, lda, ipiv);
        const auto dA = staging.operand(n, n, a, lda, ReadWrite);
        int* const dPiv = staging.vector(n, ipiv, Write);
        return sytrfFrame<T>(driver, uplo, n, dA.data, dA.ld, dPiv);
    });
}

}  // namespace

#define VEXA_SYTRF_FRAMES(P, T)                                                  \
    vexaStatus device##P##sytrfImpl(char uplo, int n, T* a, int lda, int* ipiv) { \
        return sytrfFrame<T>(sytrf<T>, uplo, n, a, lda, ipiv);                    \
    }
VEXA_SYTRF_FRAMES(S, float)
VEXA_SYTRF_FRAMES(D, double)
VEXA_SYTRF_FRAMES(C, Complex<float>)
VEXA_SYTRF_FRAMES(Z, Complex<double>)
#undef VEXA_SYTRF_FRAMES

vexaStatus deviceChetrfImpl(char uplo, int n, Complex<float>* a, int lda, int* ipiv) {
    return sytrfFrame<Complex<float>>(hetrf<Complex<float>>, uplo, n, a, lda, ipiv);
}
vexaStatus deviceZhetrfImpl(char uplo, int n, Complex<double>* a, int lda, int* ipiv) {
    return sytrfFrame<Complex<double>>(hetrf<Complex<double>>, uplo, n, a, lda, ipiv);
}

}  // namespace vexa

#define VEXA_SYTRF_FORMS(P, T, Public, routine)                                                  \
    vexaStatus vexaDevice##P##routine(char uplo, int n, Public* a, int lda, int* ipiv) {         \
        return vexa::device##P##routine##Impl(uplo, n, vexa::fromPublic(a), lda, ipiv);          \
    }                                                                                            \
    vexaStatus vexa##P##routine(char uplo, int n, Public* a, int lda, int* ipiv) {               \
        return vexa::sytrfHostForm<T>(vexa::routine<T>, uplo, n, vexa::fromPublic(a), lda, ipiv); \
    }
VEXA_SYTRF_FORMS(S, float, float, sytrf)
VEXA_SYTRF_FORMS(D, double, double, sytrf)
VEXA_SYTRF_FORMS(C, vexa::Complex<float>, vexaFloatComplex, sytrf)
VEXA_SYTRF_FORMS(Z, vexa::Complex<double>, vexaDoubleComplex, sytrf)
VEXA_SYTRF_FORMS(C, vexa::Complex<float>, vexaFloatComplex, hetrf)
VEXA_SYTRF_FORMS(Z, vexa::Complex<double>, vexaDoubleComplex, hetrf)
#undef VEXA_SYTRF_FORMS
