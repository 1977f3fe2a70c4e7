// Entry points of the LU family (getrf, getrs, getri, gesv) that vexa.h does not
// export: the status frames of every precision, and the D and Z forms and all getrs and
// getri forms in C linkage. Arrays are device memory in the device forms and host memory in the others.
#ifndef VEXA_SOLVERS_LUENTRYPOINTS_H
#define VEXA_SOLVERS_LUENTRYPOINTS_H

#include "runtime/Types.h"
#include "vexa.h"

namespace vexa {

// Status frames of the device forms.
#define VEXA_LU_STATUS_FRAMES(P, T, Public)                                                                  \
    vexaStatus device##P##getrfImpl(int m, int n, T* a, int lda, int* ipiv);                                 \
    vexaStatus device##P##getrsImpl(char trans, int n, int nrhs, const T* a, int lda, const int* ipiv, T* b, \
                                    int ldb);                                                                \
    vexaStatus device##P##gesvImpl(int n, int nrhs, T* a, int lda, int* ipiv, T* b, int ldb);          \
    vexaStatus device##P##getriImpl(int n, T* a, int lda, int* ipiv);
VEXA_LU_STATUS_FRAMES(S, float, float)
VEXA_LU_STATUS_FRAMES(D, double, double)
VEXA_LU_STATUS_FRAMES(C, Complex<float>, vexaFloatComplex)
VEXA_LU_STATUS_FRAMES(Z, Complex<double>, vexaDoubleComplex)
#undef VEXA_LU_STATUS_FRAMES

}  // namespace vexa

extern "C" {

#define VEXA_LU_GETRF_FORMS(P, Public)                                                    \
    vexaStatus vexaDevice##P##getrf(int m, int n, Public* a, int lda, int* ipiv);       \
    vexaStatus vexa##P##getrf(int m, int n, Public* a, int lda, int* ipiv);
#define VEXA_LU_GESV_FORMS(P, Public)                                                                        \
    vexaStatus vexaDevice##P##gesv(int n, int nrhs, Public* a, int lda, int* ipiv, Public* b, int ldb);    \
    vexaStatus vexa##P##gesv(int n, int nrhs, Public* a, int lda, int* ipiv, Public* b, int ldb);
#define VEXA_LU_GETRS_FORMS(P, Public)                                                                    \
    vexaStatus vexaDevice##P##getrs(char trans, int n, int nrhs, const Public* a, int lda, const int* ipiv, \
                                    Public* b, int ldb);                                                  \
    vexaStatus vexa##P##getrs(char trans, int n, int nrhs, const Public* a, int lda, const int* ipiv,       \
                              Public* b, int ldb);
#define VEXA_LU_GETRI_FORMS(P, Public)                                           \
    vexaStatus vexaDevice##P##getri(int n, Public* a, int lda, int* ipiv);     \
    vexaStatus vexa##P##getri(int n, Public* a, int lda, int* ipiv);

VEXA_LU_GETRF_FORMS(D, double)
VEXA_LU_GETRF_FORMS(Z, vexaDoubleComplex)
VEXA_LU_GESV_FORMS(D, double)
VEXA_LU_GESV_FORMS(Z, vexaDoubleComplex)
VEXA_LU_GETRS_FORMS(S, float)
VEXA_LU_GETRS_FORMS(D, double)
VEXA_LU_GETRS_FORMS(C, vexaFloatComplex)
VEXA_LU_GETRS_FORMS(Z, vexaDoubleComplex)
VEXA_LU_GETRI_FORMS(S, float)
VEXA_LU_GETRI_FORMS(D, double)
VEXA_LU_GETRI_FORMS(C, vexaFloatComplex)
VEXA_LU_GETRI_FORMS(Z, vexaDoubleComplex)

#undef VEXA_LU_GETRF_FORMS
#undef VEXA_LU_GESV_FORMS
#undef VEXA_LU_GETRS_FORMS
#undef VEXA_LU_GETRI_FORMS
}

#endif
