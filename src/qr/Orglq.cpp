// Generation of Q from an LQ factorisation, walking the blocks of nb reflectors from the
// last to the first as the blocked LAPACK routine does: the trailing block is generated
// on the host, then each block is applied to the rows below it by LARFB and its own rows
// are generated on the host.
#include "qr/Orglq.h"

#include "basic/Set.h"
#include "cudalib/BufferPool.h"
#include "cudalib/DeviceBoundBuffer.h"
#include "hostlapack/HostLapack.h"
#include "qr/BlockSteps.h"
#include "qr/QrSupport.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"

#include <algorithm>
#include <vector>

namespace vexa {

void orglqCheckArgs(int m, int n, int k, const void* A, int lda, const void* tau) {
    if (m < 0) throwArgumentError(-1);
    if (n < m) throwArgumentError(-2);
    if (k < 0 || k > m) throwArgumentError(-3);
    if (lda < std::max(1, m)) throwArgumentError(-5);
    if (m == 0) return;
    if (A == nullptr) throwArgumentError(-4);
    if (tau == nullptr) throwArgumentError(-6);
}

template <class T>
void orglq(int m, int n, int k, T* A, int lda, T* tau) {
    orglqCheckArgs(m, n, k, A, lda, tau);
    if (m == 0) return;
    const int nb = orglqBlockSize<T>();
    auto at = [A, lda](int r, int c) { return qr::at(A, lda, r, c); };

    // kk leading rows come from the blocked sweep (blocks start at ki, ki - nb, ..., 0),
    // the last 1 to nb reflectors from the trailing block.
    const int ki = nb < k ? ((k - nb - 1) / nb) * nb : 0;
    const int kk = nb < k ? std::min(k, ki + nb) : 0;

    // Every work array is sized before the first copy.
    std::vector<T> block(qr::hostCount(m - kk, n - kk));
    std::vector<T> panel(kk > 0 ? qr::hostCount(nb, n) : 0), t(kk > 0 ? qr::hostCount(nb, nb) : 0);
    auto dT = cudalib::DeviceBufferPool<T>::acquire(kk > 0 ? qr::workCount(nb, nb) : 0);
    cudalib::DeviceBoundBuffer<T> tauMirror(dim3(static_cast<unsigned>(k), 1, 1), tau, k, cudalib::CopyBoth);
    const T* const tauh = tauMirror.data();

    // A(kk:m, 0:kk) = 0
    if (kk > 0) SetMatrix<0, T>(m - kk, kk, at(kk, 0), lda);
    // A(kk:m, kk:n) = the rows of H(k) ... H(kk+1), generated on the host
    qr::throughHost(m - kk, n - kk, at(kk, kk), lda, block.data(), m - kk,
                    [&] { hostOrglq<T>(m - kk, n - kk, k - kk, block.data(), m - kk, tauh + kk); });

    for (int i = ki; kk > 0 && i >= 0; i -= nb) {
        const int ib = std::min(nb, k - i), cols = n - i;
        // panel = A(i:i+ib, i:n), the block's reflectors
        cudalib::getMatrix<T>(ib, cols, panel.data(), ib, at(i, i), lda);
        // A(i+ib:m, i:n) = A(i+ib:m, i:n) H^H with H = I - V^H T V
        qr::applyBlock<T>('R', 'C', 'F', 'R', m - i - ib, cols, ib, panel.data(), ib, tauh + i, t, dT.data(), at(i, i),
                          lda, at(i + ib, i), lda);
        // A(i:i+ib, i:n) = the block's own rows of Q, generated on the host
        qr::throughHost(ib, cols, at(i, i), lda, panel.data(), ib,
                        [&] { hostOrglq<T>(ib, cols, ib, panel.data(), ib, tauh + i); });
        // A(i:i+ib, 0:i) = 0
        SetMatrix<0, T>(ib, i, at(i, 0), lda);
    }
    tauMirror.copyBack();
}

#define VEXA_INSTANTIATE_ORGLQ(T) template void orglq<T>(int, int, int, T*, int, T*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_ORGLQ)
#undef VEXA_INSTANTIATE_ORGLQ

}  // namespace vexa
