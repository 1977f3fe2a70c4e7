// Entry points of geqrf, orgqr/ungqr and ormqr/unmqr that vexa.h does not export: the
// status frames of every precision over element pointers, and the C forms other than
// the exported S and C forms of geqrf. Real precisions spell the Q routines org.. and
// orm.., complex ones ung.. and unm... Arrays are device memory in the device forms and
// host memory in the others.
#ifndef VEXA_QR_QRENTRYPOINTS_H
#define VEXA_QR_QRENTRYPOINTS_H

#include "runtime/Types.h"
#include "vexa.h"

namespace vexa {

#define VEXA_QR_STATUS_FRAMES(P, T, gen, app)                                                                   \
    vexaStatus device##P##geqrfImpl(int m, int n, T* a, int lda, T* tau);                                        \
    vexaStatus device##P##gen##Impl(int m, int n, int k, T* a, int lda, T* tau);                                 \
    vexaStatus device##P##app##Impl(char side, char trans, int m, int n, int k, T* a, int lda, T* tau, T* c,     \
                                    int ldc);
VEXA_QR_STATUS_FRAMES(S, float, orgqr, ormqr)
VEXA_QR_STATUS_FRAMES(D, double, orgqr, ormqr)
VEXA_QR_STATUS_FRAMES(C, Complex<float>, ungqr, unmqr)
VEXA_QR_STATUS_FRAMES(Z, Complex<double>, ungqr, unmqr)
#undef VEXA_QR_STATUS_FRAMES

}  // namespace vexa

extern "C" {

#define VEXA_QR_GEQRF_FORMS(P, Public)                                                   \
    vexaStatus vexaDevice##P##geqrf(int m, int n, Public* a, int lda, Public* tau);      \
    vexaStatus vexa##P##geqrf(int m, int n, Public* a, int lda, Public* tau);
#define VEXA_QR_Q_FORMS(P, Public, gen, app)                                                                         \
    vexaStatus vexaDevice##P##gen(int m, int n, int k, Public* a, int lda, Public* tau);                             \
    vexaStatus vexa##P##gen(int m, int n, int k, Public* a, int lda, Public* tau);                                   \
    vexaStatus vexaDevice##P##app(char side, char trans, int m, int n, int k, Public* a, int lda, Public* tau,       \
                                  Public* c, int ldc);                                                               \
    vexaStatus vexa##P##app(char side, char trans, int m, int n, int k, Public* a, int lda, Public* tau, Public* c, \
                            int ldc);

VEXA_QR_GEQRF_FORMS(D, double)
VEXA_QR_GEQRF_FORMS(Z, vexaDoubleComplex)
VEXA_QR_Q_FORMS(S, float, orgqr, ormqr)
VEXA_QR_Q_FORMS(D, double, orgqr, ormqr)
VEXA_QR_Q_FORMS(C, vexaFloatComplex, ungqr, unmqr)
VEXA_QR_Q_FORMS(Z, vexaDoubleComplex, ungqr, unmqr)

#undef VEXA_QR_GEQRF_FORMS
#undef VEXA_QR_Q_FORMS
}

#endif
