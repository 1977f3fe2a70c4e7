// Entry points of gels and gglse that vexa.h does not export: the status frames of every
// precision over element pointers, and the D and Z forms. Arrays are device memory in
// the device forms and host memory in the others.
#ifndef VEXA_QR_LEASTSQUARESENTRYPOINTS_H
#define VEXA_QR_LEASTSQUARESENTRYPOINTS_H

#include "runtime/Types.h"
#include "vexa.h"

namespace vexa {

#define VEXA_LEAST_SQUARES_FRAMES(P, T)                                                               \
    vexaStatus device##P##gelsImpl(char trans, int m, int n, int nrhs, T* a, int lda, T* b, int ldb); \
    vexaStatus device##P##gglseImpl(int m, int n, int p, T* a, int lda, T* b, int ldb, T* c, T* d, T* x);
VEXA_LEAST_SQUARES_FRAMES(S, float)
VEXA_LEAST_SQUARES_FRAMES(D, double)
VEXA_LEAST_SQUARES_FRAMES(C, Complex<float>)
VEXA_LEAST_SQUARES_FRAMES(Z, Complex<double>)
#undef VEXA_LEAST_SQUARES_FRAMES

}  // namespace vexa

extern "C" {
#define VEXA_LEAST_SQUARES_FORMS(P, Public)                                                                            \
    vexaStatus vexaDevice##P##gels(char trans, int m, int n, int nrhs, Public* a, int lda, Public* b, int ldb);        \
    vexaStatus vexa##P##gels(char trans, int m, int n, int nrhs, Public* a, int lda, Public* b, int ldb);              \
    vexaStatus vexaDevice##P##gglse(int m, int n, int p, Public* a, int lda, Public* b, int ldb, Public* c, Public* d, \
                                    Public* x);                                                                        \
    vexaStatus vexa##P##gglse(int m, int n, int p, Public* a, int lda, Public* b, int ldb, Public* c, Public* d,       \
                              Public* x);
VEXA_LEAST_SQUARES_FORMS(D, double)
VEXA_LEAST_SQUARES_FORMS(Z, vexaDoubleComplex)
#undef VEXA_LEAST_SQUARES_FORMS
}

#endif
