// Entry points of the auxiliary routines, none exported: for each family and precision
// the device status frame (device<P><routine>Impl, element types), the device form
// (vexaDevice<P><routine>) and the host form (vexa<P><routine>), both with the types of
// the C interface. Arrays are device memory in the device forms and host memory in the
// host forms, except the pivot vectors of laswp and laswpcol and the result of the norms,
// which are host memory in both.
//
// The family table below is the one place that names the families, their routine names
// in each precision and their argument lists; the declarations here and the
// definitions (AuxEntry.h) are both expanded from it.
#ifndef VEXA_AUXAPI_AUXENTRYPOINTS_H
#define VEXA_AUXAPI_AUXENTRYPOINTS_H

#include "runtime/Types.h"
#include "vexa.h"

#define VEXA_AUX_CAT(a, b) VEXA_AUX_CAT_(a, b)
#define VEXA_AUX_CAT_(a, b) a##b
#define VEXA_AUX_CAT3(a, b, c) VEXA_AUX_CAT3_(a, b, c)
#define VEXA_AUX_CAT3_(a, b, c) a##b##c
#define VEXA_AUX_EXPAND(...) __VA_ARGS__

// ---- Family table ---------------------------------------------------------------------

#define VEXA_AUX_FAMILIES(X) \
    X(lat2) X(lag2) X(laswpcol) X(laswp) X(lasr) X(laset) X(lascl) X(lartv) X(largv) X(larfg) X(larfb) X(lar2v) \
    X(lacpy) X(lanhe) X(lange)

// The precisions: X(family, letter, element type, its C type, real type, letter of the
// other precision (lower case), other element type, its C type, name of the Hermitian
// or symmetric norm).
#define VEXA_AUX_PRECISIONS(X, family)                                                                   \
    X(family, Z, vexa::Complex<double>, vexaDoubleComplex, double, c, vexa::Complex<float>, vexaFloatComplex, \
      lanhe)                                                                                             \
    X(family, C, vexa::Complex<float>, vexaFloatComplex, float, z, vexa::Complex<double>, vexaDoubleComplex, \
      lanhe)                                                                                             \
    X(family, D, double, double, double, s, float, float, lansy)                                         \
    X(family, S, float, float, float, d, double, double, lansy)

// Per family: the routine name of a precision (NAME), the parameter list over the
// element type E, the real type R and the other precision's element type O (PARAMS),
// and the argument list (ARGS).
#define VEXA_AUX_NAME_lacpy(P, q, herm) P##lacpy
#define VEXA_AUX_PARAMS_lacpy(E, R, O) (char uplo, int m, int n, const E* a, int lda, E* b, int ldb)
#define VEXA_AUX_ARGS_lacpy (uplo, m, n, a, lda, b, ldb)

#define VEXA_AUX_NAME_laset(P, q, herm) P##laset
#define VEXA_AUX_PARAMS_laset(E, R, O) (char uplo, int m, int n, E alpha, E beta, E* a, int lda)
#define VEXA_AUX_ARGS_laset (uplo, m, n, alpha, beta, a, lda)

#define VEXA_AUX_NAME_lascl(P, q, herm) P##lascl
#define VEXA_AUX_PARAMS_lascl(E, R, O) (char type, int kl, int ku, R cfrom, R cto, int m, int n, E* a, int lda)
#define VEXA_AUX_ARGS_lascl (type, kl, ku, cfrom, cto, m, n, a, lda)

#define VEXA_AUX_NAME_laswp(P, q, herm) P##laswp
#define VEXA_AUX_PARAMS_laswp(E, R, O) (int n, E* a, int lda, int k1, int k2, const int* ipiv, int incx)
#define VEXA_AUX_ARGS_laswp (n, a, lda, k1, k2, ipiv, incx)

#define VEXA_AUX_NAME_laswpcol(P, q, herm) P##laswpcol
#define VEXA_AUX_PARAMS_laswpcol VEXA_AUX_PARAMS_laswp
#define VEXA_AUX_ARGS_laswpcol VEXA_AUX_ARGS_laswp

#define VEXA_AUX_NAME_lag2(P, q, herm) P##lag2##q
#define VEXA_AUX_PARAMS_lag2(E, R, O) (int m, int n, const E* a, int lda, O* b, int ldb)
#define VEXA_AUX_ARGS_lag2 (m, n, a, lda, b, ldb)

#define VEXA_AUX_NAME_lat2(P, q, herm) P##lat2##q
#define VEXA_AUX_PARAMS_lat2(E, R, O) (char uplo, int n, const E* a, int lda, O* b, int ldb)
#define VEXA_AUX_ARGS_lat2 (uplo, n, a, lda, b, ldb)

#define VEXA_AUX_NAME_lange(P, q, herm) P##lange
#define VEXA_AUX_PARAMS_lange(E, R, O) (char norm, int m, int n, const E* a, int lda, R* result)
#define VEXA_AUX_ARGS_lange (norm, m, n, a, lda, result)

#define VEXA_AUX_NAME_lanhe(P, q, herm) VEXA_AUX_CAT(P, herm)
#define VEXA_AUX_PARAMS_lanhe(E, R, O) (char norm, char uplo, int n, const E* a, int lda, R* result)
#define VEXA_AUX_ARGS_lanhe (norm, uplo, n, a, lda, result)

#define VEXA_AUX_NAME_lartv(P, q, herm) P##lartv
#define VEXA_AUX_PARAMS_lartv(E, R, O) (int n, E* x, int incx, E* y, int incy, R* c, E* s, int incc)
#define VEXA_AUX_ARGS_lartv (n, x, incx, y, incy, c, s, incc)

#define VEXA_AUX_NAME_largv(P, q, herm) P##largv
#define VEXA_AUX_PARAMS_largv(E, R, O) (int n, E* x, int incx, E* y, int incy, R* c, int incc)
#define VEXA_AUX_ARGS_largv (n, x, incx, y, incy, c, incc)

#define VEXA_AUX_NAME_lar2v(P, q, herm) P##lar2v
#define VEXA_AUX_PARAMS_lar2v(E, R, O) (int n, E* x, E* y, E* z, int incx, R* c, E* s, int incc)
#define VEXA_AUX_ARGS_lar2v (n, x, y, z, incx, c, s, incc)

#define VEXA_AUX_NAME_lasr(P, q, herm) P##lasr
#define VEXA_AUX_PARAMS_lasr(E, R, O) \
    (char side, char pivot, char direct, int m, int n, const R* c, const R* s, E* a, int lda)
#define VEXA_AUX_ARGS_lasr (side, pivot, direct, m, n, c, s, a, lda)

#define VEXA_AUX_NAME_larfg(P, q, herm) P##larfg
#define VEXA_AUX_PARAMS_larfg(E, R, O) (int n, E* alpha, E* x, int incx, E* tau)
#define VEXA_AUX_ARGS_larfg (n, alpha, x, incx, tau)

#define VEXA_AUX_NAME_larfb(P, q, herm) P##larfb
#define VEXA_AUX_PARAMS_larfb(E, R, O)                                                                   \
    (char side, char trans, char direct, char storev, int m, int n, int k, const E* v, int ldv, const E* t, \
     int ldt, E* c, int ldc)
#define VEXA_AUX_ARGS_larfb (side, trans, direct, storev, m, n, k, v, ldv, t, ldt, c, ldc)

// The names of one family in one precision.
#define VEXA_AUX_ROUTINE(family, P, q, herm) VEXA_AUX_NAME_##family(P, q, herm)
#define VEXA_AUX_FRAME_NAME(family, P, q, herm) VEXA_AUX_CAT3(device, VEXA_AUX_ROUTINE(family, P, q, herm), Impl)
#define VEXA_AUX_DEVICE_NAME(family, P, q, herm) VEXA_AUX_CAT(vexaDevice, VEXA_AUX_ROUTINE(family, P, q, herm))
#define VEXA_AUX_HOST_NAME(family, P, q, herm) VEXA_AUX_CAT(vexa, VEXA_AUX_ROUTINE(family, P, q, herm))
// lar2v alone has a status frame under its host form too.
#define VEXA_AUX_HOST_FRAME_NAME(family, P, q, herm) VEXA_AUX_CAT3(host, VEXA_AUX_ROUTINE(family, P, q, herm), Impl)

// ---- Declarations -----------------------------------------------------------------------

#define VEXA_AUX_DECLARE_ONE(family, P, T, Public, R, q, O, OPublic, herm)                                 \
    namespace vexa {                                                                                       \
    vexaStatus VEXA_AUX_FRAME_NAME(family, P, q, herm) VEXA_AUX_PARAMS_##family(T, R, O);                 \
    }                                                                                                      \
    extern "C" vexaStatus VEXA_AUX_DEVICE_NAME(family, P, q, herm) VEXA_AUX_PARAMS_##family(Public, R, OPublic); \
    extern "C" vexaStatus VEXA_AUX_HOST_NAME(family, P, q, herm) VEXA_AUX_PARAMS_##family(Public, R, OPublic);
#define VEXA_AUX_DECLARE(family) VEXA_AUX_PRECISIONS(VEXA_AUX_DECLARE_ONE, family)
VEXA_AUX_FAMILIES(VEXA_AUX_DECLARE)
#undef VEXA_AUX_DECLARE

#define VEXA_AUX_DECLARE_HOST_FRAME(family, P, T, Public, R, q, O, OPublic, herm) \
    namespace vexa {                                                              \
    vexaStatus VEXA_AUX_HOST_FRAME_NAME(family, P, q, herm) VEXA_AUX_PARAMS_##family(T, R, O); \
    }
VEXA_AUX_PRECISIONS(VEXA_AUX_DECLARE_HOST_FRAME, lar2v)
#undef VEXA_AUX_DECLARE_HOST_FRAME

#endif
