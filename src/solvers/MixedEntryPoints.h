// Entry points of the mixed-precision solvers dsgesv, zcgesv, dsposv and zcposv (none
// exported): the status frames over element pointers, and the device and host forms of
// the C interface. iter is host memory in both forms.
#ifndef VEXA_SOLVERS_MIXEDENTRYPOINTS_H
#define VEXA_SOLVERS_MIXEDENTRYPOINTS_H

#include "runtime/Types.h"
#include "vexa.h"

namespace vexa {

#define VEXA_MIXED_STATUS_FRAMES(P, T)                                                                          \
    vexaStatus device##P##gesvImpl(int n, int nrhs, T* a, int lda, int* ipiv, T* b, int ldb, T* x, int ldx,     \
                                   int* iter);                                                                  \
    vexaStatus device##P##posvImpl(char uplo, int n, int nrhs, T* a, int lda, T* b, int ldb, T* x, int ldx,     \
                                   int* iter);
VEXA_MIXED_STATUS_FRAMES(Ds, double)
VEXA_MIXED_STATUS_FRAMES(Zc, Complex<double>)
#undef VEXA_MIXED_STATUS_FRAMES

}  // namespace vexa

extern "C" {
#define VEXA_MIXED_FORMS(P, Public)                                                                              \
    vexaStatus vexaDevice##P##gesv(int n, int nrhs, Public* a, int lda, int* ipiv, Public* b, int ldb, Public* x, \
                                   int ldx, int* iter);                                                          \
    vexaStatus vexa##P##gesv(int n, int nrhs, Public* a, int lda, int* ipiv, Public* b, int ldb, Public* x,       \
                             int ldx, int* iter);                                                                \
    vexaStatus vexaDevice##P##posv(char uplo, int n, int nrhs, Public* a, int lda, Public* b, int ldb, Public* x, \
                                   int ldx, int* iter);                                                          \
    vexaStatus vexa##P##posv(char uplo, int n, int nrhs, Public* a, int lda, Public* b, int ldb, Public* x,       \
                             int ldx, int* iter);
VEXA_MIXED_FORMS(Ds, double)
VEXA_MIXED_FORMS(Zc, vexaDoubleComplex)
#undef VEXA_MIXED_FORMS
}

#endif
