#include "syev/BandUpdates.h"

#include "basic/Copy.h"
#include "blas/Gemm.h"
#include "blas/Symm.h"
#include "blas/Syr2k.h"
#include "cudalib/BufferPool.h"
#include "hostlapack/HostBlas.h"
#include "qr/QrSupport.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vexa {

template <class T>
int buildPanelWY(char side, int m, int k, const T* P, int ldp, const T* tau, T* W, int ldw, T* Y, int ldy) {
    if (k == 0 || m == 0) return 0;
    // One element more than used: buf is the x of a host gemv, and the host BLAS's complex
    // gemv reads one element past x's last.
    std::vector<T> buf(static_cast<std::size_t>(k));
    if (side != 'L') return 0;
    auto col = [](T* X, int ld, int c) { return X + std::ptrdiff_t(c) * ld; };
    int kept = 0;
    for (int c = 0; c < k; ++c) {
        const T x = -tau[c];
        if (x == T(0)) continue;  // H(c) is the identity
        T* const y = col(Y, ldy, kept);
        T* const w = col(W, ldw, kept);
        // y = v: zeros above row c, one at row c, the stored vector below
        std::fill(y, y + c, T(0));
        y[c] = T(1);
        hostCopy<T>(m - c - 1, P + c + 1 + std::ptrdiff_t(c) * ldp, 1, y + c + 1, 1);
        // w = x v
        std::fill(w, w + c, T(0));
        for (int r = c; r < m; ++r) w[r] = x * y[r];
        if (kept > 0) {
            // w += W (Y^H (x v))
            hostGemv<T>(blasTrans<T>('C'), m, kept, T(1), Y, ldy, w, 1, T(0), buf.data(), 1);
            hostGemv<T>('N', m, kept, T(1), W, ldw, buf.data(), 1, T(1), w, 1);
        }
        ++kept;
    }
    return kept;
}

template <class T>
void bandSideUpdate(char side, int m, int n, int k, T* C, int ldc, const T* W, int ldw, const T* Y, int ldy) {
    if (n == 0 || m == 0 || k == 0) return;
    auto work = cudalib::DeviceBufferPool<T>::acquire(qr::workCount(k, side == 'L' ? n : m));
    const char tr = blasTrans<T>('C');
    const T one(1), zero(0);
    if (side == 'L') {
        // work = W^H C; C += Y work
        gemm<T>(tr, 'N', k, n, m, one, W, ldw, C, ldc, zero, work.data(), k);
        gemm<T>('N', 'N', m, n, k, one, Y, ldy, work.data(), k, one, C, ldc);
    } else {
        // work = C W; C += work Y^H
        gemm<T>('N', 'N', m, k, n, one, C, ldc, W, ldw, zero, work.data(), m);
        gemm<T>('N', tr, m, n, k, one, work.data(), m, Y, ldy, one, C, ldc);
    }
}

template <class T>
void symTwoSidedUpdate(char uplo, int m, int k, T* A, int lda, const T* W, int ldw, const T* Y, int ldy, T* Z, int ldz,
                       T* Tm, int ldt) {
    const char tr = blasTrans<T>('C');
    if (k == 0 || m == 0) return;
    const T one(1), zero(0), half(0.5);
    // Z = A W
    symm<T>('L', uplo, m, k, one, A, lda, W, ldw, zero, Z, ldz);
    // Tm = 1/2 Z^H W = 1/2 W^H A W
    gemm<T>(tr, 'N', k, k, m, half, Z, ldz, W, ldw, zero, Tm, ldt);
    // Z += Y Tm
    gemm<T>('N', 'N', m, k, k, one, Y, ldy, Tm, ldt, one, Z, ldz);
    // A += Z Y^H + Y Z^H
    syr2k<T>(uplo, 'N', m, k, one, Z, ldz, Y, ldy, one, A, lda);
}

template <class T>
void copyLowerBand(char uplo, int n, int kd, const T* A, int lda, T* AB, int ldab) {
    if (n == 0) return;
    if (uplo == 'U') throwFeatureNotImplemented();
    for (int j = 0; j < n; ++j)
        copyVector<T>(std::min(kd + 1, n - j), AB + std::ptrdiff_t(j) * ldab, 1,
                      A + std::ptrdiff_t(j) * (std::ptrdiff_t(lda) + 1), 1);
}

#define VEXA_INSTANTIATE_BAND_UPDATES(T)                                                                          \
    template int buildPanelWY<T>(char, int, int, const T*, int, const T*, T*, int, T*, int);                       \
    template void bandSideUpdate<T>(char, int, int, int, T*, int, const T*, int, const T*, int);                   \
    template void symTwoSidedUpdate<T>(char, int, int, T*, int, const T*, int, const T*, int, T*, int, T*, int);   \
    template void copyLowerBand<T>(char, int, int, const T*, int, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_BAND_UPDATES)
#undef VEXA_INSTANTIATE_BAND_UPDATES

}  // namespace vexa
