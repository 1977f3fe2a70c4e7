/*
 * Applies a reflector with two device BLAS calls, a product into a pooled vector w and then a
 * rank-1 update of C that reads w, so H itself is never formed. A separate host-only helper sizes
 * V for block reflectors.
 */
#include "basic/larf.h"

#include "cudalib/BufferPool.h"
#include "cudalib/DeviceBlas.h"
#include "runtime/Tuning.h"

#include <algorithm>

template <class T>
void LARF(char side, int m, int n, T* v, int incv, T tau, T* C, int ldc) {
    namespace blas = vexa::cublasCall;
    if (tau == T(0)) return;  // H is the identity
    side = vexa::toUpper(side);
    vexa::assertOneOf(side, "LR");
    const T one(1), zero(0);
    if (side == 'L') {
        // w needs no clearing: with a zero beta, gemv overwrites it without reading it.
        const auto w = cudalib::DeviceBufferPool<T>::acquire(n);
        // w := C^H v
        blas::gemv(vexa::blasTrans<T>('C'), m, n, one, C, ldc, v, incv, zero, w.data(), 1);
        // C := C - tau v w^H
        blas::gerc(m, n, -tau, v, incv, w.data(), 1, C, ldc);
    } else {
        const auto w = cudalib::DeviceBufferPool<T>::acquire(m);
        // w := C v
        blas::gemv('N', m, n, one, C, ldc, v, incv, zero, w.data(), 1);
        // C := C - tau w v^H
        blas::gerc(m, n, -tau, w.data(), 1, v, incv, C, ldc);
    }
}

void larfbVDims(int* ldv, int* cols, char side, char storev, int m, int n, int k) {
    // For side 'L', m = 5, n = 3, k = 2 the order is 5: columnwise gives ldv 5, cols 2; rowwise
    // ldv 2, cols 5.
    const int order = side == 'L' ? m : n;  // the order of H
    if (storev == 'C') {
        *ldv = std::max(1, order);
        *cols = k;
    } else {
        *ldv = k;
        *cols = order;
    }
}

#define VEXA_LARF_INSTANCE(T) template void LARF<T>(char, int, int, T*, int, T, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_LARF_INSTANCE)
#undef VEXA_LARF_INSTANCE
