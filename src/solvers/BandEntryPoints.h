// Entry points of the band LU factorisation and solve (gbtrf, gbtrs) and of the band
// Cholesky factorisation (pbtrf), in S, D, C and Z. None is exported: each precision has
// its status frame (device + letter + routine + Impl, element pointers), the C device
// form (public pointers) and the C host form (host arrays staged to the device).
#ifndef VEXA_SOLVERS_BANDENTRYPOINTS_H
#define VEXA_SOLVERS_BANDENTRYPOINTS_H

#include "runtime/Types.h"
#include "vexa.h"

// The element type and the public type of each precision letter.
#define VEXA_BAND_PRECISIONS(MACRO)                  \
    MACRO(S, float, float)                           \
    MACRO(D, double, double)                         \
    MACRO(C, vexa::Complex<float>, vexaFloatComplex) \
    MACRO(Z, vexa::Complex<double>, vexaDoubleComplex)

#define VEXA_BAND_FRAMES(P, T, Public)                                                                            \
    vexaStatus device##P##gbtrfImpl(int m, int n, int kl, int ku, T* ab, int ldab, int* ipiv);                   \
    vexaStatus device##P##gbtrsImpl(char trans, int n, int kl, int ku, int nrhs, T* ab, int ldab, int* ipiv,     \
                                    T* b, int ldb);                                                              \
    vexaStatus device##P##pbtrfImpl(char uplo, int n, int kd, T* ab, int ldab);

#define VEXA_BAND_FORMS(P, T, Public)                                                                             \
    vexaStatus vexaDevice##P##gbtrf(int m, int n, int kl, int ku, Public* ab, int ldab, int* ipiv);              \
    vexaStatus vexa##P##gbtrf(int m, int n, int kl, int ku, Public* ab, int ldab, int* ipiv);                    \
    vexaStatus vexaDevice##P##gbtrs(char trans, int n, int kl, int ku, int nrhs, Public* ab, int ldab, int* ipiv, \
                                    Public* b, int ldb);                                                         \
    vexaStatus vexa##P##gbtrs(char trans, int n, int kl, int ku, int nrhs, Public* ab, int ldab, int* ipiv,      \
                              Public* b, int ldb);                                                               \
    vexaStatus vexaDevice##P##pbtrf(char uplo, int n, int kd, Public* ab, int ldab);                             \
    vexaStatus vexa##P##pbtrf(char uplo, int n, int kd, Public* ab, int ldab);

namespace vexa {
VEXA_BAND_PRECISIONS(VEXA_BAND_FRAMES)
}  // namespace vexa

extern "C" {
VEXA_BAND_PRECISIONS(VEXA_BAND_FORMS)
}

#undef VEXA_BAND_FORMS
#undef VEXA_BAND_FRAMES

#endif
