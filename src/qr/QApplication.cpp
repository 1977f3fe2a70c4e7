// Blocked application of Q for the LQ, QL and RQ layouts. Block i (reflectors i to
// i+ib-1) spans the order of Q from i on (vectors that start at their unit element) or
// from 0 to the block's last unit element (vectors that end there); it changes only
// those rows (side 'L') or columns (side 'R') of C.
#include "qr/QApplication.h"

#include "cudalib/BufferPool.h"
#include "cudalib/DeviceBoundBuffer.h"
#include "cudalib/Transfers.h"
#include "qr/BlockSteps.h"
#include "qr/QrSupport.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"

#include <algorithm>
#include <vector>

namespace vexa {
namespace qr {

void qApplicationCheckArgs(ReflectorLayout layout, bool kEnds, char& side, char& trans, int m, int n, int k,
                           const void* A, int lda, const void* tau, const void* C, int ldc) {
    side = toUpper(side);
    trans = toUpper(trans);
    if (!isOneOf(side, "LR")) throwArgumentError(-1);
    if (!isOneOf(trans, "NTC")) throwArgumentError(-2);
    if (m < 0) throwArgumentError(-3);
    if (n < 0) throwArgumentError(-4);
    const int nq = side == 'L' ? m : n;
    if (k < 0 || k > nq) throwArgumentError(-5);
    if (lda < std::max(1, layout.rowwise ? k : nq)) throwArgumentError(-7);
    if (ldc < std::max(1, m)) throwArgumentError(-10);
    if (m == 0 || n == 0 || (kEnds && k == 0)) return;
    if (A == nullptr) throwArgumentError(-6);
    if (tau == nullptr) throwArgumentError(-8);
    if (C == nullptr) throwArgumentError(-9);
}

template <class T>
void applyQ(ReflectorLayout layout, int nb, HostQApplication<T> hostApply, char side, char trans, int m, int n, int k,
            const T* A, int lda, const T* tau, T* C, int ldc) {
    const bool left = side == 'L', notrans = trans == 'N';
    const int nq = left ? m : n;
    const bool blocked = k > nb;
    const int aRows = layout.rowwise ? k : nq, aCols = layout.rowwise ? nq : k;
    // Host copies of the reflectors: all of A, or one block of nb at a time.
    const int vRows = blocked ? (layout.rowwise ? nb : nq) : aRows;
    const int vCols = blocked ? (layout.rowwise ? nq : nb) : aCols;
    const int ldv = std::max(1, vRows);

    // Every work array is sized before the first copy.
    std::vector<T> v(hostCount(vRows, vCols)), c(blocked ? 0 : hostCount(m, n));
    std::vector<T> t(blocked ? hostCount(nb, nb) : 0);
    auto dT = cudalib::DeviceBufferPool<T>::acquire(blocked ? workCount(nb, nb) : 0);
    // The host copy of tau; the driver only reads it.
    cudalib::DeviceBoundBuffer<T> tauMirror(dim3(static_cast<unsigned>(k), 1, 1), const_cast<T*>(tau), k,
                                            cudalib::CopyOnCreate);
    const T* const tauh = tauMirror.data();

    if (!blocked) {
        // C = op(Q) C or C op(Q) on the host
        cudalib::getMatrix<T>(aRows, aCols, v.data(), ldv, A, lda);
        throughHost(m, n, C, ldc, c.data(), m,
                    [&] { hostApply(side, trans, m, n, k, v.data(), ldv, tauh, c.data(), m); });
        return;
    }

    // Q = H(1) ... H(k) (QR, QL) or H(k) ... H(1) (LQ, RQ, in their factor order): the
    // blocks go from the first one when the product starts with H(1).
    const bool forward = (left == notrans) != (layout.rowwise && layout.backward);
    // Row-wise vectors give H = I - V^H T V, whose transposition LARFB reads the other way.
    const char letter = layout.rowwise ? (notrans ? 'C' : 'N') : trans;
    const char direct = layout.backward ? 'B' : 'F', storev = layout.rowwise ? 'R' : 'C';
    const int first = forward ? 0 : ((k - 1) / nb) * nb;
    const int step = forward ? nb : -nb;
    for (int i = first; i >= 0 && i < k; i += step) {
        const int ib = std::min(nb, k - i);
        // The block's span in the order of Q: start .. start+len-1
        const int start = layout.backward ? 0 : i;
        const int len = layout.backward ? nq - k + i + ib : nq - i;
        const T* const dV = layout.rowwise ? at(A, lda, i, start) : at(A, lda, start, i);
        // v = the block's reflectors
        cudalib::getMatrix<T>(layout.rowwise ? ib : len, layout.rowwise ? len : ib, v.data(), ldv, dV, lda);
        // C(span, :) = op(H) C(span, :), or C(:, span) = C(:, span) op(H)
        T* const target = left ? at(C, ldc, start, 0) : at(C, ldc, 0, start);
        applyBlock<T>(side, letter, direct, storev, left ? len : m, left ? n : len, ib, v.data(), ldv, tauh + i, t,
                      dT.data(), dV, lda, target, ldc);
    }
}

#define VEXA_INSTANTIATE_APPLYQ(T)                                                                               \
    template void applyQ<T>(ReflectorLayout, int, HostQApplication<T>, char, char, int, int, int, const T*, int, \
                            const T*, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_APPLYQ)
#undef VEXA_INSTANTIATE_APPLYQ

}  // namespace qr
}  // namespace vexa
