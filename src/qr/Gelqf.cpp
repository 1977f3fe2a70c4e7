// LQ factorisation: blocks of nb rows are factored on the host and their block reflector
// is applied to the rows below on the GPU, from the first block on; the last 1 to nb
// reflectors and the rows left below them are factored on the host in one call.
#include "qr/Gelqf.h"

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

void gelqfCheckArgs(int m, int n, const void* A, int lda, const void* tau) { geqrfCheckArgs(m, n, A, lda, tau); }

template <class T>
void gelqf(int m, int n, T* A, int lda, T* tau) {
    gelqfCheckArgs(m, n, A, lda, tau);
    const int k = std::min(m, n);
    if (k == 0) return;
    const int nb = gelqfBlockSize<T>();
    auto at = [A, lda](int r, int c) { return qr::at(A, lda, r, c); };
    // Rows 0 .. last-1 go through the blocked loop, the rest through the host tail.
    const int last = nb < k ? ((k - 1) / nb) * nb : 0;

    // Every work array is sized before the first copy.
    std::vector<T> panel(last > 0 ? qr::hostCount(nb, n) : 0), t(last > 0 ? qr::hostCount(nb, nb) : 0);
    std::vector<T> tail(qr::hostCount(m - last, n - last));
    auto dT = cudalib::DeviceBufferPool<T>::acquire(last > 0 ? qr::workCount(nb, nb) : 0);
    cudalib::DeviceBoundBuffer<T> tauMirror(dim3(static_cast<unsigned>(k), 1, 1), tau, k, cudalib::CopyBoth);
    T* const tauh = tauMirror.data();

    for (int i = 0; i < last; i += nb) {
        const int cols = n - i;
        // A(i:i+nb, i:n) = L_p Q_p, the panel factored on the host
        qr::throughHost(nb, cols, at(i, i), lda, panel.data(), nb,
                        [&] { hostGelqf<T>(nb, cols, panel.data(), nb, tauh + i); });
        // A(i+nb:m, i:n) = A(i+nb:m, i:n) H with H = I - V^H T V of the panel's reflectors
        qr::applyBlock<T>('R', 'N', 'F', 'R', m - i - nb, cols, nb, panel.data(), nb, tauh + i, t, dT.data(), at(i, i),
                          lda, at(i + nb, i), lda);
    }
    // A(last:m, last:n) = L_t Q_t on the host: the last reflectors and every row below them
    qr::throughHost(m - last, n - last, at(last, last), lda, tail.data(), m - last,
                    [&] { hostGelqf<T>(m - last, n - last, tail.data(), m - last, tauh + last); });
    tauMirror.copyBack();
}

#define VEXA_INSTANTIATE_GELQF(T) template void gelqf<T>(int, int, T*, int, T*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_GELQF)
#undef VEXA_INSTANTIATE_GELQF

}  // namespace vexa
