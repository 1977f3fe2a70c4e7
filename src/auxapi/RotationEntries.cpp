// Entry points of the plane-rotation routines: lartv, largv and lar2v on vectors of
// rotations, lasr on a matrix. The host forms gather each strided vector into a
// contiguous device copy (handed on with increment 1) and scatter back only the
// positions they read, so elements between them are never touched.
#include "auxapi/AuxEntry.h"
#include "basic/lar2v.h"
#include "basic/largv.h"
#include "basic/lartv.h"
#include "basic/lasr.h"

namespace vexa {
namespace aux {

template <class T>
vexaStatus lartvDevice(int n, T* x, int incx, T* y, int incy, RealOf<T>* c, T* s, int incc) {
    return deviceEntry<T>([&] { LARTV<T>(n, x, incx, y, incy, c, s, incc); });
}

template <class T>
vexaStatus lartvHost(int n, T* x, int incx, T* y, int incy, RealOf<T>* c, T* s, int incc) {
    return hostEntry<T>([&](Staging& staging) {
        lartvCheckArgs(n, x, incx, y, incy, c, s, incc);
        if (n == 0) return vexaNoError;
        const auto dx = staging.strided(n, x, incx, ReadWrite);
        const auto dy = staging.strided(n, y, incy, ReadWrite);
        const auto dc = staging.strided(n, c, incc, Read);
        const auto ds = staging.strided(n, s, incc, Read);
        return lartvDevice<T>(n, dx.data, dx.inc, dy.data, dy.inc, dc.data, ds.data, dc.inc);
    });
}

template <class T>
vexaStatus largvDevice(int n, T* x, int incx, T* y, int incy, RealOf<T>* c, int incc) {
    return deviceEntry<T>([&] { LARGV<T>(n, x, incx, y, incy, c, incc); });
}

// c is only written: never uploaded.
template <class T>
vexaStatus largvHost(int n, T* x, int incx, T* y, int incy, RealOf<T>* c, int incc) {
    return hostEntry<T>([&](Staging& staging) {
        largvCheckArgs(n, x, incx, y, incy, c, incc);
        if (n == 0) return vexaNoError;
        const auto dx = staging.strided(n, x, incx, ReadWrite);
        const auto dy = staging.strided(n, y, incy, ReadWrite);
        const auto dc = staging.strided(n, c, incc, Write);
        return largvDevice<T>(n, dx.data, dx.inc, dy.data, dy.inc, dc.data, dc.inc);
    });
}

template <class T>
vexaStatus lar2vDevice(int n, T* x, T* y, T* z, int incx, RealOf<T>* c, T* s, int incc) {
    return deviceEntry<T>([&] { LAR2V<T>(n, x, y, z, incx, c, s, incc); });
}

// The host status frames hostPlar2vImpl are the instances of this template.
template <class T>
vexaStatus lar2vHost(int n, T* x, T* y, T* z, int incx, RealOf<T>* c, T* s, int incc) {
    return hostEntry<T>([&](Staging& staging) {
        lar2vCheckArgs(n, x, y, z, incx, c, s, incc);
        if (n == 0) return vexaNoError;
        const auto dx = staging.strided(n, x, incx, ReadWrite);
        const auto dy = staging.strided(n, y, incx, ReadWrite);
        const auto dz = staging.strided(n, z, incx, ReadWrite);
        const auto dc = staging.strided(n, c, incc, Read);
        const auto ds = staging.strided(n, s, incc, Read);
        return lar2vDevice<T>(n, dx.data, dy.data, dz.data, dx.inc, dc.data, ds.data, dc.inc);
    });
}

template <class T>
vexaStatus lasrDevice(char side, char pivot, char direct, int m, int n, const RealOf<T>* c, const RealOf<T>* s, T* a,
                      int lda) {
    return deviceEntry<T>([&] { LASR<T>(side, pivot, direct, m, n, c, s, a, lda); });
}

// One cosine and one sine per rotation, none for a single row (side 'L') or column
// (side 'R').
template <class T>
vexaStatus lasrHost(char side, char pivot, char direct, int m, int n, const RealOf<T>* c, const RealOf<T>* s, T* a,
                    int lda) {
    return hostEntry<T>([&](Staging& staging) {
        lasrCheckArgs(&side, &pivot, &direct, m, n, c, s, a, lda);
        if (m == 0 || n == 0) return vexaNoError;
        const int rotations = (side == 'L' ? m : n) - 1;
        const RealOf<T>* const dc = staging.vector(rotations, c, Read);
        const RealOf<T>* const ds = staging.vector(rotations, s, Read);
        const auto dA = staging.operand(m, n, a, lda, ReadWrite);
        return lasrDevice<T>(side, pivot, direct, m, n, dc, ds, dA.data, dA.ld);
    });
}

}  // namespace aux

#define VEXA_AUX_LAR2V_HOST_FRAME(family, P, T, Public, R, q, O, OPublic, herm)            \
    vexaStatus VEXA_AUX_HOST_FRAME_NAME(family, P, q, herm) VEXA_AUX_PARAMS_##family(T, R, O) { \
        return aux::family##Host<T> VEXA_AUX_ARGS_##family;                                 \
    }
VEXA_AUX_PRECISIONS(VEXA_AUX_LAR2V_HOST_FRAME, lar2v)
#undef VEXA_AUX_LAR2V_HOST_FRAME

}  // namespace vexa

VEXA_AUX_DEFINE(lartv)
VEXA_AUX_DEFINE(largv)
VEXA_AUX_DEFINE(lar2v)
VEXA_AUX_DEFINE(lasr)
