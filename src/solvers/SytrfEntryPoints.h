// Entry points of sytrf (S, D, C, Z) and hetrf (C, Z), none exported: the status frames
// over element pointers, and the device and host forms of the C interface.
#ifndef VEXA_SOLVERS_SYTRFENTRYPOINTS_H
#define VEXA_SOLVERS_SYTRFENTRYPOINTS_H

#include "runtime/Types.h"
#include "vexa.h"

namespace vexa {

#define VEXA_SYTRF_FRAMES(P, T) vexaStatus device##P##sytrfImpl(char uplo, int n, T* a, int lda, int* ipiv);
VEXA_SYTRF_FRAMES(S, float)
VEXA_SYTRF_FRAMES(D, double)
VEXA_SYTRF_FRAMES(C, Complex<float>)
VEXA_SYTRF_FRAMES(Z, Complex<double>)
#undef VEXA_SYTRF_FRAMES
vexaStatus deviceChetrfImpl(char uplo, int n, Complex<float>* a, int lda, int* ipiv);
vexaStatus deviceZhetrfImpl(char uplo, int n, Complex<double>* a, int lda, int* ipiv);

}  // namespace vexa

extern "C" {
#define VEXA_SYTRF_FORMS(P, Public, routine)                                            \
    vexaStatus vexaDevice##P##routine(char uplo, int n, Public* a, int lda, int* ipiv); \
    vexaStatus vexa##P##routine(char uplo, int n, Public* a, int lda, int* ipiv);
VEXA_SYTRF_FORMS(S, float, sytrf)
VEXA_SYTRF_FORMS(D, double, sytrf)
VEXA_SYTRF_FORMS(C, vexaFloatComplex, sytrf)
VEXA_SYTRF_FORMS(Z, vexaDoubleComplex, sytrf)
VEXA_SYTRF_FORMS(C, vexaFloatComplex, hetrf)
VEXA_SYTRF_FORMS(Z, vexaDoubleComplex, hetrf)
#undef VEXA_SYTRF_FORMS
}

#endif
