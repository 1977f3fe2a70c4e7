// Entry points of the symmetric eigensolvers, none exported: steqr, stebz (S, D),
// syevx / heevx, syev / heev, sytrd / hetrd and sytrdBand / hetrdBand. The status frames
// over element pointers (and the host bodies of stebz and sytrdBand), and the device and
// host forms of the C interface. m and nsplit are host pointers in both forms.
#ifndef VEXA_SYEV_SYMMETRICEIGENENTRYPOINTS_H
#define VEXA_SYEV_SYMMETRICEIGENENTRYPOINTS_H

#include "runtime/Types.h"
#include "vexa.h"

// MACRO(P, T, Public, R, pre): letter, element type, type of the C interface, real
// type, and the prefix of the routine names (sy for the real, he for the complex types).
#define VEXA_SYMMETRIC_EIGEN_PRECISIONS(MACRO)                            \
    MACRO(S, float, float, float, sy)                                     \
    MACRO(D, double, double, double, sy)                                  \
    MACRO(C, vexa::Complex<float>, vexaFloatComplex, float, he)           \
    MACRO(Z, vexa::Complex<double>, vexaDoubleComplex, double, he)

// The argument lists, by element type T and real type R.
#define VEXA_STEQR_ARGS(T, R) char compz, int n, R *d, R *e, T *z, int ldz
#define VEXA_STEBZ_ARGS(R)                                                                                \
    char range, char order, int n, R vl, R vu, int il, int iu, R abstol, R *d, R *e, int *m, int *nsplit, \
        R *w, int *iblock, int *isplit
#define VEXA_SYEVX_ARGS(T, R)                                                                                   \
    char jobz, char range, char uplo, int n, T *a, int lda, R vl, R vu, int il, int iu, R abstol, int *m, R *w, \
        T *z, int ldz, int *ifail
#define VEXA_SYEV_ARGS(T, R) char jobz, char uplo, int n, T *a, int lda, R *w
#define VEXA_SYTRD_ARGS(T, R) char uplo, int n, T *a, int lda, R *d, R *e, T *tau
#define VEXA_SYTRD_BAND_ARGS(T, R) \
    char vect, char uplo, int n, int kd, T *a, int lda, R *d, R *e, T *tau, T *q, int ldq

namespace vexa {

#define VEXA_SYMMETRIC_EIGEN_FRAMES(P, T, Public, R, pre)                    \
    vexaStatus device##P##steqrImpl(VEXA_STEQR_ARGS(T, R));                  \
    vexaStatus device##P##pre##evxImpl(VEXA_SYEVX_ARGS(T, R));               \
    vexaStatus device##P##pre##evImpl(VEXA_SYEV_ARGS(T, R));                 \
    vexaStatus device##P##pre##trdImpl(VEXA_SYTRD_ARGS(T, R));               \
    vexaStatus device##P##pre##trdBandImpl(VEXA_SYTRD_BAND_ARGS(T, R));      \
    vexaStatus host##P##pre##trdBandImpl(VEXA_SYTRD_BAND_ARGS(T, R));
VEXA_SYMMETRIC_EIGEN_PRECISIONS(VEXA_SYMMETRIC_EIGEN_FRAMES)
#undef VEXA_SYMMETRIC_EIGEN_FRAMES

vexaStatus deviceSstebzImpl(VEXA_STEBZ_ARGS(float));
vexaStatus deviceDstebzImpl(VEXA_STEBZ_ARGS(double));
vexaStatus hostSstebzImpl(VEXA_STEBZ_ARGS(float));
vexaStatus hostDstebzImpl(VEXA_STEBZ_ARGS(double));

}  // namespace vexa

extern "C" {
#define VEXA_SYMMETRIC_EIGEN_FORMS(P, T, Public, R, pre)                         \
    vexaStatus vexaDevice##P##steqr(VEXA_STEQR_ARGS(Public, R));                 \
    vexaStatus vexa##P##steqr(VEXA_STEQR_ARGS(Public, R));                       \
    vexaStatus vexaDevice##P##pre##evx(VEXA_SYEVX_ARGS(Public, R));              \
    vexaStatus vexa##P##pre##evx(VEXA_SYEVX_ARGS(Public, R));                    \
    vexaStatus vexaDevice##P##pre##ev(VEXA_SYEV_ARGS(Public, R));                \
    vexaStatus vexa##P##pre##ev(VEXA_SYEV_ARGS(Public, R));                      \
    vexaStatus vexaDevice##P##pre##trd(VEXA_SYTRD_ARGS(Public, R));              \
    vexaStatus vexa##P##pre##trd(VEXA_SYTRD_ARGS(Public, R));                    \
    vexaStatus vexaDevice##P##pre##trdBand(VEXA_SYTRD_BAND_ARGS(Public, R));     \
    vexaStatus vexa##P##pre##trdBand(VEXA_SYTRD_BAND_ARGS(Public, R));
VEXA_SYMMETRIC_EIGEN_PRECISIONS(VEXA_SYMMETRIC_EIGEN_FORMS)
#undef VEXA_SYMMETRIC_EIGEN_FORMS
vexaStatus vexaDeviceSstebz(VEXA_STEBZ_ARGS(float));
vexaStatus vexaSstebz(VEXA_STEBZ_ARGS(float));
vexaStatus vexaDeviceDstebz(VEXA_STEBZ_ARGS(double));
vexaStatus vexaDstebz(VEXA_STEBZ_ARGS(double));
}

#endif
