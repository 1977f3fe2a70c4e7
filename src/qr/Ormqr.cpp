// Application of Q from a QR factorisation: one host call for at most nb reflectors;
// otherwise, block by block in the order of the blocked LAPACK routine, T of the block
// is formed on the host and the block is applied to C on the GPU.
#include "qr/Ormqr.h"

#include "cudalib/BufferPool.h"
#include "cudalib/DeviceBoundBuffer.h"
#include "cudalib/Transfers.h"
#include "hostlapack/HostLapack.h"
#include "qr/Larfb.h"
#include "qr/QrSupport.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"

#include <algorithm>
#include <vector>

namespace vexa {

void ormqrCheckArgs(char& side, char& trans, int m, int n, int k, const void* A, int lda, const void* tau,
                    const void* C, int ldc) {
    side = toUpper(side);
    trans = toUpper(trans);
    if (!isOneOf(side, "LR")) throwArgumentError(-1);
    if (!isOneOf(trans, "NTC")) throwArgumentError(-2);
    if (m < 0) throwArgumentError(-3);
    if (n < 0) throwArgumentError(-4);
    const int nq = side == 'L' ? m : n;
    if (k < 0 || k > nq) throwArgumentError(-5);
    if (lda < std::max(1, nq)) throwArgumentError(-7);
    if (ldc < std::max(1, m)) throwArgumentError(-10);
    if (m == 0 || n == 0 || k == 0) return;
    if (A == nullptr) throwArgumentError(-6);
    if (tau == nullptr) throwArgumentError(-8);
    if (C == nullptr) throwArgumentError(-9);
}

template <class T>
void ormqr(char side, char trans, int m, int n, int k, const T* A, int lda, const T* tau, T* C, int ldc) {
    ormqrCheckArgs(side, trans, m, n, k, A, lda, tau, C, ldc);
    if (m == 0 || n == 0 || k == 0) return;
    const int nb = ormqrBlockSize<T>();
    const bool left = side == 'L';
    const int nq = left ? m : n;

    // The host copy of tau; the driver only reads it.
    cudalib::DeviceBoundBuffer<T> tauMirror(dim3(static_cast<unsigned>(k), 1, 1), const_cast<T*>(tau), k,
                                            cudalib::CopyOnCreate);
    const T* const tauh = tauMirror.data();

    if (k <= nb) {
        // C = op(Q) C or C op(Q) on the host
        std::vector<T> a(qr::hostCount(nq, k)), c(qr::hostCount(m, n));
        cudalib::getMatrix<T>(nq, k, a.data(), nq, A, lda);
        cudalib::getMatrix<T>(m, n, c.data(), m, C, ldc);
        hostOrmqr<T>(side, trans, m, n, k, a.data(), nq, tauh, c.data(), m);
        cudalib::setMatrix<T>(m, n, C, ldc, c.data(), m);
        return;
    }

    std::vector<T> v(qr::hostCount(nq, nb)), t(qr::hostCount(nb, nb));
    auto dT = cudalib::DeviceBufferPool<T>::acquire(qr::workCount(nb, nb));
    // Q = H(1) ... H(k): Q C and C Q^H take the blocks from the last one back.
    const bool backward = left == (trans == 'N');
    const int first = backward ? ((k - 1) / nb) * nb : 0;
    const int step = backward ? -nb : nb;
    for (int i = first; i >= 0 && i < k; i += step) {
        const int ib = std::min(nb, k - i);
        // v = A(i:nq, i:i+ib), the block's reflectors
        cudalib::getMatrix<T>(nq - i, ib, v.data(), nq, qr::at(A, lda, i, i), lda);
        // t = T with H(i) ... H(i+ib-1) = I - V T V^H
        hostLarft<T>('F', 'C', nq - i, ib, v.data(), nq, tauh + i, t.data(), nb);
        cudalib::setMatrix<T>(nb, nb, dT.data(), nb, t.data(), nb);
        // C(i:m, :) = op(H) C(i:m, :), or C(:, i:n) = C(:, i:n) op(H)
        const int mi = left ? m - i : m;
        const int ni = left ? n : n - i;
        T* const target = left ? qr::at(C, ldc, i, 0) : qr::at(C, ldc, 0, i);
        LARFB<T>(side, trans, 'F', 'C', mi, ni, ib, qr::at(A, lda, i, i), lda, dT.data(), nb, target, ldc);
    }
}

#define VEXA_INSTANTIATE_ORMQR(T) \
    template void ormqr<T>(char, char, int, int, int, const T*, int, const T*, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_ORMQR)
#undef VEXA_INSTANTIATE_ORMQR

}  // namespace vexa
