// Entry points of larfg (generate an elementary reflector) and larfb (apply a block
// reflector).
#include "auxapi/AuxEntry.h"
#include "basic/larf.h"
#include "basic/larfg.h"
#include "qr/Larfb.h"

namespace vexa {
namespace aux {

template <class T>
vexaStatus larfgDevice(int n, T* alpha, T* x, int incx, T* tau) {
    return deviceEntry<T>([&] { LARFG<T>(n, alpha, x, incx, tau); });
}

// The reflector reads the n - 1 elements of x (a single one needs no increment). With
// n = 0 alpha is not looked at and may be null: tau alone is written, 0.
template <class T>
vexaStatus larfgHost(int n, T* alpha, T* x, int incx, T* tau) {
    return hostEntry<T>([&](Staging& staging) {
        larfgCheckArgs(n, alpha, x, incx, tau);
        T* const dAlpha = staging.vector(1, alpha, alpha != nullptr ? ReadWrite : Absent);
        const int count = stagedExtent(n - 1);
        const auto dx = staging.strided(count, x, count > 1 ? incx : 1, ReadWrite);
        T* const dTau = staging.vector(1, tau, Write);
        // With n = 1 nothing of x is staged or read, but the device form wants a device
        // address for it: alpha's, which it does not read through x.
        T* const deviceX = n == 1 ? dAlpha : dx.data;
        return larfgDevice<T>(n, dAlpha, deviceX, 1, dTau);
    });
}

template <class T>
vexaStatus larfbDevice(char side, char trans, char direct, char storev, int m, int n, int k, const T* v, int ldv,
                       const T* t, int ldt, T* c, int ldc) {
    return deviceEntry<T>([&] { LARFB<T>(side, trans, direct, storev, m, n, k, v, ldv, t, ldt, c, ldc); });
}

// V (in the shape side and storev give it) and T only read; C read and written.
template <class T>
vexaStatus larfbHost(char side, char trans, char direct, char storev, int m, int n, int k, const T* v, int ldv,
                     const T* t, int ldt, T* c, int ldc) {
    return hostEntry<T>([&](Staging& staging) {
        larfbCheckArgs(&side, &trans, &direct, &storev, m, n, k, v, ldv, t, ldt, c, ldc);
        if (m == 0 || n == 0) return vexaNoError;
        // m, n >= 1: the least ldv is V's row count
        int vRows = 0, vCols = 0;
        larfbVDims(&vRows, &vCols, side, storev, m, n, k);
        const auto dV = staging.operand(vRows, vCols, v, ldv, Read);
        const auto dT = staging.operand(k, k, t, ldt, Read);
        const auto dC = staging.operand(m, n, c, ldc, ReadWrite);
        return larfbDevice<T>(side, trans, direct, storev, m, n, k, dV.data, dV.ld, dT.data, dT.ld, dC.data, dC.ld);
    });
}

}  // namespace aux
}  // namespace vexa

VEXA_AUX_DEFINE(larfg)
VEXA_AUX_DEFINE(larfb)
