// Generation of Q from an RQ factorisation, walking the blocks of nb reflectors forward
// as the blocked LAPACK routine does: the first block (1 to nb reflectors) is generated
// on the host, then each later block is applied to the rows above it by LARFB and its
// own rows are generated on the host.
#include "qr/Orgrq.h"

#include "basic/Set.h"
#include "cudalib/BufferPool.h"
#include "cudalib/DeviceBoundBuffer.h"
#include "hostlapack/HostLapack.h"
#include "qr/BlockSteps.h"
#include "qr/Orglq.h"
#include "qr/QrSupport.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"

#include <algorithm>
#include <vector>

namespace vexa {

void orgrqCheckArgs(int m, int n, int k, const void* A, int lda, const void* tau) {
    orglqCheckArgs(m, n, k, A, lda, tau);
}

template <class T>
void orgrq(int m, int n, int k, T* A, int lda, T* tau) {
    orgrqCheckArgs(m, n, k, A, lda, tau);
    if (m == 0) return;
    const int nb = orgrqBlockSize<T>();
    const char trans = blasTrans<T>('C');
    auto at = [A, lda](int r, int c) { return qr::at(A, lda, r, c); };
    // The blocked sweep generates the last kk rows (blocks of nb), the host the first block.
    const int kk = nb < k ? ((k - 1) / nb) * nb : 0;

    // Every work array is sized before the first copy: the first block and the panels
    // share one host array.
    std::vector<T> h(std::max(qr::hostCount(m - kk, n - kk), kk > 0 ? qr::hostCount(nb, n) : 0));
    std::vector<T> t(kk > 0 ? qr::hostCount(nb, nb) : 0);
    auto dT = cudalib::DeviceBufferPool<T>::acquire(kk > 0 ? qr::workCount(nb, nb) : 0);
    cudalib::DeviceBoundBuffer<T> tauMirror(dim3(static_cast<unsigned>(k), 1, 1), tau, k, cudalib::CopyBoth);
    const T* const tauh = tauMirror.data();

    // A(0:m-kk, n-kk:n) = 0
    if (kk > 0) SetMatrix<0, T>(m - kk, kk, at(0, n - kk), lda);
    // A(0:m-kk, 0:n-kk) = the rows of H(1) ... H(k-kk), generated on the host
    qr::throughHost(m - kk, n - kk, A, lda, h.data(), m - kk,
                    [&] { hostOrgrq<T>(m - kk, n - kk, k - kk, h.data(), m - kk, tauh); });

    for (int i = k - kk; kk > 0 && i < k; i += nb) {
        // The panel: rows row .. row+nb-1, columns 0 .. c-1
        const int row = m - k + i, c = n - k + i + nb;
        cudalib::getMatrix<T>(nb, c, h.data(), nb, at(row, 0), lda);
        // A(0:row, 0:c) = A(0:row, 0:c) H^H with H = I - V^H T V of the block
        qr::applyBlock<T>('R', trans, 'B', 'R', row, c, nb, h.data(), nb, tauh + i, t, dT.data(), at(row, 0), lda, A,
                          lda);
        // A(row:row+nb, 0:c) = the block's own rows of Q, generated on the host
        qr::throughHost(nb, c, at(row, 0), lda, h.data(), nb, [&] { hostOrgrq<T>(nb, c, nb, h.data(), nb, tauh + i); });
        // A(row:row+nb, c:n) = 0
        SetMatrix<0, T>(nb, n - c, at(row, c), lda);
    }
    tauMirror.copyBack();
}

#define VEXA_INSTANTIATE_ORGRQ(T) template void orgrq<T>(int, int, int, T*, int, T*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_ORGRQ)
#undef VEXA_INSTANTIATE_ORGRQ

}  // namespace vexa
