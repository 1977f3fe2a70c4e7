// The two steps every hybrid driver of the QR family repeats: a block of a device matrix
// worked on by the host LAPACK, and one block of reflectors applied on the GPU after its
// triangular factor T has been formed on the host.
#ifndef VEXA_QR_BLOCKSTEPS_H
#define VEXA_QR_BLOCKSTEPS_H

#include "cudalib/Transfers.h"
#include "hostlapack/HostReflector.h"
#include "qr/Larfb.h"

#include <vector>

namespace vexa {
namespace qr {

// Downloads the rows x cols block at dA into the host array h (leading dimension ldh),
// lets work change it there, and uploads it into the same place.
template <class T, class Work>
void throughHost(int rows, int cols, T* dA, int lda, T* h, int ldh, Work&& work) {
    cudalib::getMatrix<T>(rows, cols, h, ldh, dA, lda);
    work();
    cudalib::setMatrix<T>(rows, cols, dA, lda, h, ldh);
}

// C (m x n, device) := op(H) C (side 'L') or C op(H) (side 'R') for the block reflector H
// of the k reflectors whose vectors lie in the device array dV and, the same values, in
// the host array hV (layout of direct and storev as for LARFB). T is formed on the host
// in t (k x k at least) and uploaded into dT (k x k at least).
template <class T>
void applyBlock(char side, char trans, char direct, char storev, int m, int n, int k, const T* hV, int ldhv,
                const T* tauh, std::vector<T>& t, T* dT, const T* dV, int ldv, T* C, int ldc) {
    const int order = side == 'L' ? m : n;
    // t = T with H = I - V T V^H (storev 'C') or I - V^H T V (storev 'R')
    hostLarft<T>(direct, storev, order, k, hV, ldhv, tauh, t.data(), k);
    cudalib::setMatrix<T>(k, k, dT, k, t.data(), k);
    LARFB<T>(side, trans, direct, storev, m, n, k, dV, ldv, dT, k, C, ldc);
}

}  // namespace qr
}  // namespace vexa

#endif
