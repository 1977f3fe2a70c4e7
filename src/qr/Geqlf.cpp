// QL factorisation: blocks of nb columns from the last one back, each panel factored on
// the host and its block reflector applied to the columns on its left on the GPU; the
// first block handled holds the k mod nb last columns (nb when nb divides k). With k at
// most nb the whole matrix is factored on the host.
#include "qr/Geqlf.h"

#include "cudalib/BufferPool.h"
#include "cudalib/DeviceBoundBuffer.h"
#include "hostlapack/HostLapack.h"
#include "qr/BlockSteps.h"
#include "qr/Geqrf.h"
#include "qr/QrSupport.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"

#include <algorithm>
#include <vector>

namespace vexa {

void geqlfCheckArgs(int m, int n, const void* A, int lda, const void* tau) { geqrfCheckArgs(m, n, A, lda, tau); }

template <class T>
void geqlf(int m, int n, T* A, int lda, T* tau) {
    geqlfCheckArgs(m, n, A, lda, tau);
    const int k = std::min(m, n);
    if (k == 0) return;
    const int nb = geqlfBlockSize<T>();
    const bool blocked = nb < k;
    auto at = [A, lda](int r, int c) { return qr::at(A, lda, r, c); };

    // Every work array is sized before the first copy: panels of m x nb, or the whole matrix.
    std::vector<T> h(blocked ? qr::hostCount(m, nb) : qr::hostCount(m, n));
    std::vector<T> t(blocked ? qr::hostCount(nb, nb) : 0);
    auto dT = cudalib::DeviceBufferPool<T>::acquire(blocked ? qr::workCount(nb, nb) : 0);
    cudalib::DeviceBoundBuffer<T> tauMirror(dim3(static_cast<unsigned>(k), 1, 1), tau, k, cudalib::CopyBoth);
    T* const tauh = tauMirror.data();

    if (!blocked) {
        // A = Q L on the host
        qr::throughHost(m, n, A, lda, h.data(), m, [&] { hostGeqlf<T>(m, n, h.data(), m, tauh); });
    } else {
        for (int i = ((k - 1) / nb) * nb; i >= 0; i -= nb) {
            const int ib = std::min(k - i, nb);
            // The panel: columns col .. col+ib-1, rows 0 .. r-1 (L is below)
            const int col = n - k + i, r = m - k + i + ib;
            // A(0:r, col:col+ib) = Q_p L_p on the host
            qr::throughHost(r, ib, at(0, col), lda, h.data(), m, [&] { hostGeqlf<T>(r, ib, h.data(), m, tauh + i); });
            // A(0:r, 0:col) = H^H A(0:r, 0:col) with H = I - V T V^H of the panel's reflectors
            if (col > 0)
                qr::applyBlock<T>('L', 'T', 'B', 'C', r, col, ib, h.data(), m, tauh + i, t, dT.data(), at(0, col), lda,
                                  A, lda);
        }
    }
    tauMirror.copyBack();
}

#define VEXA_INSTANTIATE_GEQLF(T) template void geqlf<T>(int, int, T*, int, T*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_GEQLF)
#undef VEXA_INSTANTIATE_GEQLF

}  // namespace vexa
