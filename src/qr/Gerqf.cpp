// RQ factorisation: blocks of nb rows from the last one up, each panel factored on the
// host and its block reflector applied to the rows above it on the GPU; the first 1 to
// nb reflectors and the leading block of the matrix are factored on the host at the end.
#include "qr/Gerqf.h"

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

void gerqfCheckArgs(int m, int n, const void* A, int lda, const void* tau) { geqrfCheckArgs(m, n, A, lda, tau); }

template <class T>
void gerqf(int m, int n, T* A, int lda, T* tau) {
    gerqfCheckArgs(m, n, A, lda, tau);
    const int k = std::min(m, n);
    if (k == 0) return;
    const int nb = gerqfBlockSize<T>();
    auto at = [A, lda](int r, int c) { return qr::at(A, lda, r, c); };
    // The loop produces the last kk reflectors, the host the first k - kk (1 to nb).
    const int kk = nb < k ? ((k - 1) / nb) * nb : 0;

    // Every work array is sized before the first copy.
    std::vector<T> panel(kk > 0 ? qr::hostCount(nb, n) : 0), t(kk > 0 ? qr::hostCount(nb, nb) : 0);
    std::vector<T> lead(qr::hostCount(m - kk, n - kk));
    auto dT = cudalib::DeviceBufferPool<T>::acquire(kk > 0 ? qr::workCount(nb, nb) : 0);
    cudalib::DeviceBoundBuffer<T> tauMirror(dim3(static_cast<unsigned>(k), 1, 1), tau, k, cudalib::CopyBoth);
    T* const tauh = tauMirror.data();

    for (int i = k - nb; i >= k - kk; i -= nb) {
        // The panel: rows row .. row+nb-1, columns 0 .. c-1 (R is on the right)
        const int row = m - k + i, c = n - k + i + nb;
        // A(row:row+nb, 0:c) = R_p Q_p on the host
        qr::throughHost(nb, c, at(row, 0), lda, panel.data(), nb,
                        [&] { hostGerqf<T>(nb, c, panel.data(), nb, tauh + i); });
        // A(0:row, 0:c) = A(0:row, 0:c) H with H = I - V^H T V of the panel's reflectors
        qr::applyBlock<T>('R', 'N', 'B', 'R', row, c, nb, panel.data(), nb, tauh + i, t, dT.data(), at(row, 0), lda, A,
                          lda);
    }
    // A(0:m-kk, 0:n-kk) = R_l Q_l on the host: the first reflectors
    qr::throughHost(m - kk, n - kk, A, lda, lead.data(), m - kk,
                    [&] { hostGerqf<T>(m - kk, n - kk, lead.data(), m - kk, tauh); });
    tauMirror.copyBack();
}

#define VEXA_INSTANTIATE_GERQF(T) template void gerqf<T>(int, int, T*, int, T*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_GERQF)
#undef VEXA_INSTANTIATE_GERQF

}  // namespace vexa
