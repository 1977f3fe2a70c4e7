// Generation of Q from a QL factorisation, as the blocked LAPACK routine with no
// crossover: with more than nb reflectors the first n - k columns are set to the
// identity on the host, then every block, from the first on, is applied to the columns
// on its left by LARFB and its own columns are generated on the host. With at most nb
// reflectors the whole matrix is generated on the host.
#include "qr/Orgql.h"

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

void orgqlCheckArgs(int m, int n, int k, const void* A, int lda, const void* tau) {
    if (m < 0) throwArgumentError(-1);
    if (n < 0 || n > m) throwArgumentError(-2);
    if (k < 0 || k > n) throwArgumentError(-3);
    if (lda < std::max(1, m)) throwArgumentError(-5);
    if (n == 0) return;
    if (A == nullptr) throwArgumentError(-4);
    if (tau == nullptr) throwArgumentError(-6);
}

template <class T>
void orgql(int m, int n, int k, T* A, int lda, T* tau) {
    orgqlCheckArgs(m, n, k, A, lda, tau);
    if (n == 0) return;
    const int nb = orgqlBlockSize<T>();
    auto at = [A, lda](int r, int c) { return qr::at(A, lda, r, c); };
    // The blocked sweep generates the last kk columns: all k reflectors, or none.
    const int kk = nb < k ? k : 0;

    // Every work array is sized before the first copy: the first block and the panels
    // share one host array of leading dimension m.
    std::vector<T> h(qr::hostCount(m, kk > 0 ? std::max(n - kk, nb) : n));
    std::vector<T> t(kk > 0 ? qr::hostCount(nb, nb) : 0);
    auto dT = cudalib::DeviceBufferPool<T>::acquire(kk > 0 ? qr::workCount(nb, nb) : 0);
    // The host copy of tau; the driver only reads it.
    cudalib::DeviceBoundBuffer<T> tauMirror(dim3(static_cast<unsigned>(k), 1, 1), tau, k, cudalib::CopyOnCreate);
    const T* const tauh = tauMirror.data();

    // A(m-kk:m, 0:n-kk) = 0
    if (kk > 0) SetMatrix<0, T>(kk, n - kk, at(m - kk, 0), lda);
    // A(0:m-kk, 0:n-kk) = the columns of H(k-kk) ... H(1) (the identity on the blocked path)
    if (n - kk > 0)
        qr::throughHost(m - kk, n - kk, A, lda, h.data(), m,
                        [&] { hostOrgql<T>(m - kk, n - kk, k - kk, h.data(), m, tauh); });

    for (int i = 0; i < kk; i += nb) {
        const int ib = std::min(nb, k - i);
        // The panel: columns col .. col+ib-1, rows 0 .. r-1
        const int col = n - k + i, r = m - k + i + ib;
        if (col > 0) {
            // A(0:r, 0:col) = H A(0:r, 0:col) with H = I - V T V^H of the block
            cudalib::getMatrix<T>(r, ib, h.data(), m, at(0, col), lda);
            qr::applyBlock<T>('L', 'N', 'B', 'C', r, col, ib, h.data(), m, tauh + i, t, dT.data(), at(0, col), lda,
                              A, lda);
        }
        // A(0:r, col:col+ib) = the block's own columns of Q, generated on the host
        qr::throughHost(r, ib, at(0, col), lda, h.data(), m, [&] { hostOrgql<T>(r, ib, ib, h.data(), m, tauh + i); });
        // A(r:m, col:col+ib) = 0
        SetMatrix<0, T>(m - r, ib, at(r, col), lda);
    }
}

#define VEXA_INSTANTIATE_ORGQL(T) template void orgql<T>(int, int, int, T*, int, T*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_ORGQL)
#undef VEXA_INSTANTIATE_ORGQL

}  // namespace vexa
