// Generation of Q from a QR factorisation, walking the blocks of nb reflectors from the
// last to the first as the blocked LAPACK routine does: the trailing block is generated
// on the host, then each block is applied to the columns on its right by LARFB and its
// own columns are generated on the host.
#include "qr/Orgqr.h"

#include "basic/Set.h"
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

void orgqrCheckArgs(int m, int n, int k, const void* A, int lda, const void* tau) {
    if (m < 0) throwArgumentError(-1);
    if (n < 0 || n > m) throwArgumentError(-2);
    if (k < 0 || k > n) throwArgumentError(-3);
    if (lda < std::max(1, m)) throwArgumentError(-5);
    if (n <= 0) return;
    if (A == nullptr) throwArgumentError(-4);
    if (tau == nullptr) throwArgumentError(-6);
}

template <class T>
void orgqr(int m, int n, int k, T* A, int lda, T* tau) {
    orgqrCheckArgs(m, n, k, A, lda, tau);
    if (n <= 0) return;
    const int nb = orgqrBlockSize<T>();
    auto at = [A, lda](int r, int c) { return qr::at(A, lda, r, c); };

    // kk leading columns come from the blocked sweep (blocks start at ki, ki - nb, ..., 0),
    // the last 1 to nb reflectors from the trailing block.
    int ki = 0, kk = 0;
    if (nb < k) {
        ki = ((k - nb - 1) / nb) * nb;
        kk = std::min(k, ki + nb);
        // A(0:kk, kk:n) = 0
        SetMatrix<0, T>(kk, n - kk, at(0, kk), lda);
    }

    cudalib::DeviceBoundBuffer<T> tauMirror(dim3(static_cast<unsigned>(k), 1, 1), tau, k, cudalib::CopyBoth);
    const T* const tauh = tauMirror.data();
    std::vector<T> t(std::max(qr::hostCount(nb, nb), qr::hostCount(n, 1)));
    {
        // A(kk:m, kk:n) = the columns of H(kk+1) ... H(k), generated on the host
        const int rows = m - kk, cols = n - kk;
        std::vector<T> block(qr::hostCount(rows, cols));
        cudalib::getMatrix<T>(rows, cols, block.data(), rows, at(kk, kk), lda);
        hostOrgqr<T>(rows, cols, k - kk, block.data(), rows, tauh + kk);
        cudalib::setMatrix<T>(rows, cols, at(kk, kk), lda, block.data(), rows);
    }

    if (kk > 0) {
        auto dT = cudalib::DeviceBufferPool<T>::acquire(qr::workCount(nb, nb));
        std::vector<T> panel(qr::hostCount(m, nb));
        for (int i = ki; i >= 0; i -= nb) {
            const int ib = std::min(nb, k - i);
            const int rows = m - i;
            // panel = A(i:m, i:i+ib), the block's reflectors
            cudalib::getMatrix<T>(rows, ib, panel.data(), m, at(i, i), lda);
            // t = T with H(i) ... H(i+ib-1) = I - V T V^H
            hostLarft<T>('F', 'C', rows, ib, panel.data(), m, tauh + i, t.data(), ib);
            cudalib::setMatrix<T>(ib, ib, dT.data(), ib, t.data(), ib);
            // A(i:m, i+ib:n) = H A(i:m, i+ib:n)
            LARFB<T>('L', 'N', 'F', 'C', rows, n - i - ib, ib, at(i, i), lda, dT.data(), ib, at(i, i + ib), lda);
            // A(i:m, i:i+ib) = the block's own columns of Q, generated on the host
            cudalib::getMatrix<T>(rows, ib, panel.data(), rows, at(i, i), lda);
            hostOrgqr<T>(rows, ib, ib, panel.data(), rows, tauh + i);
            cudalib::setMatrix<T>(rows, ib, at(i, i), lda, panel.data(), rows);
            // A(0:i, i:i+ib) = 0
            SetMatrix<0, T>(i, ib, at(0, i), lda);
        }
    }
    tauMirror.copyBack();
}

#define VEXA_INSTANTIATE_ORGQR(T) template void orgqr<T>(int, int, int, T*, int, T*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_ORGQR)
#undef VEXA_INSTANTIATE_ORGQR

}  // namespace vexa
