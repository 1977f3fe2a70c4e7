// QR factorisation: each panel of nb columns is factored on the host in a page-locked
// buffer; its block reflector H = I - V T V^H is applied to the columns on its right on
// the GPU as plain products (W = T^H V^H, then A := A - V (W A)), the next panel first
// so that it can be fetched while the rest of the update runs. The last block is
// factored on the host.
#include "qr/Geqrf.h"

#include "basic/Conjugate.h"
#include "basic/Copy.h"
#include "basic/Set.h"
#include "blas/Gemm.h"
#include "cudalib/BufferPool.h"
#include "cudalib/DeviceBoundBuffer.h"
#include "cudalib/ManagedMemory.h"
#include "cudalib/PageLockedAllocator.h"
#include "cudalib/Transfers.h"
#include "hostlapack/HostLapack.h"
#include "qr/QrSupport.h"
#include "runtime/Exceptions.h"
#include "runtime/Streams.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"

#include <algorithm>
#include <vector>

namespace vexa {

void geqrfCheckArgs(int m, int n, const void* A, int lda, const void* tau) {
    if (m < 0) throwArgumentError(-1);
    if (n < 0) throwArgumentError(-2);
    if (lda < std::max(1, m)) throwArgumentError(-4);
    // A 1 x 1 problem is computed as any other, so its pointers are tested too.
    if (std::min(m, n) == 0) return;
    if (A == nullptr) throwArgumentError(-3);
    if (tau == nullptr) throwArgumentError(-5);
}

namespace {

// T (nb x nb, upper) becomes T^T in place, lower with zeros above the diagonal; elements
// are moved, not conjugated.
template <class T>
void transposeUpperInPlace(T* t, int nb) {
    for (int c = 1; c < nb; ++c)
        for (int r = 0; r < c; ++r) {
            t[c + static_cast<std::size_t>(r) * nb] = t[r + static_cast<std::size_t>(c) * nb];
            t[r + static_cast<std::size_t>(c) * nb] = T(0);
        }
}

}  // namespace

template <class T>
void geqrf(int m, int n, T* A, int lda, T* tau) {
    geqrfCheckArgs(m, n, A, lda, tau);
    const int k = std::min(m, n);
    if (k == 0) return;
    const int nb = geqrfBlockSize<T>();
    const char op = blasTrans<T>('C');
    const T one(1), zero(0), minusOne(-1);
    auto at = [A, lda](int r, int c) { return qr::at(A, lda, r, c); };

    // Counts of the panel-sized buffers, refused (status 5) before anything is allocated.
    const int panelCount = qr::workCount(m, nb), rowCount = qr::workCount(n, nb), tCount = qr::workCount(nb, nb);
    int i = 0;
    {
        std::vector<T> t(static_cast<std::size_t>(tCount));
        cudalib::ManagedMemory<T, cudalib::PageLockedAllocator> panelBuffer(
            dim3(static_cast<unsigned>(m), static_cast<unsigned>(nb), 1));
        T* const P = panelBuffer.data();
        CudaStream stream;
        const cudaStream_t s = stream.handle();
        auto dT = cudalib::DeviceBufferPool<T>::acquire(tCount);
        auto saved = cudalib::DeviceBufferPool<T>::acquire(tCount);
        auto W = cudalib::DeviceBufferPool<T>::acquire(panelCount);
        auto Y = cudalib::DeviceBufferPool<T>::acquire(rowCount);
        cudalib::DeviceBoundBuffer<T> tauMirror(dim3(static_cast<unsigned>(k), 1, 1), tau, k, cudalib::CopyBoth);
        T* const tauh = tauMirror.data();

        for (; i + nb < k; i += nb) {
            const int rows = m - i;
            const int w = std::min(n - i - nb, nb);
            // P = A(i:m, i:i+nb), the first panel
            if (i == 0) cudalib::getMatrixAsync<T>(m, nb, P, m, A, lda, s);
            stream.synchronize();
            // P = Q_p R_p, the panel factored on the host
            hostGeqrf<T>(rows, nb, P, m, tauh + i);
            // t = T with H_p = I - V T V^H
            hostLarft<T>('F', 'C', rows, nb, P, m, tauh + i, t.data(), nb);
            // t = T^T
            transposeUpperInPlace(t.data(), nb);
            // A(i:m, i:i+nb) = P
            cudalib::setMatrix<T>(rows, nb, at(i, i), lda, P, m);
            // dT = T^T, conjugated to T^H for complex types
            cudalib::setMatrix<T>(nb, nb, dT.data(), nb, t.data(), nb);
            conjugateMatrix(nb, nb, dT.data(), nb);
            // saved = A(i:i+nb, i:i+nb); its upper part becomes the unit part of V
            copyMatrix<T>(nb, nb, saved.data(), nb, at(i, i), lda);
            SetTriangularMatrix<0, T>('L', 'U', nb, nb, at(i, i), lda);
            // W = T^H V^H
            gemm<T>('N', op, nb, rows, nb, one, dT.data(), nb, at(i, i), lda, zero, W.data(), nb);
            // Y = W A(i:m, i+nb:i+nb+w); A(i:m, i+nb:i+nb+w) -= V Y, the next panel updated
            gemm<T>('N', 'N', nb, w, rows, one, W.data(), nb, at(i, i + nb), lda, zero, Y.data(), nb);
            gemm<T>('N', 'N', rows, w, nb, minusOne, at(i, i), lda, Y.data(), nb, one, at(i, i + nb), lda);
            // P = A(i+nb:m, i+nb:i+nb+w), the next panel, fetched during the rest of the update
            cudalib::getMatrixAsync<T>(rows - nb, w, P, m, at(i + nb, i + nb), lda, s);
            if (i + 2 * nb < n) {
                const int r = n - i - 2 * nb;
                // Y = W A(i:m, i+2nb:n); A(i:m, i+2nb:n) -= V Y
                gemm<T>('N', 'N', nb, r, rows, one, W.data(), nb, at(i, i + 2 * nb), lda, zero, Y.data(), nb);
                gemm<T>('N', 'N', rows, r, nb, minusOne, at(i, i), lda, Y.data(), nb, one, at(i, i + 2 * nb), lda);
            }
            // A(i:i+nb, i:i+nb) = saved, R and the stored vectors again
            copyMatrix<T>(nb, nb, at(i, i), lda, saved.data(), nb);
        }

        // The trailing block A(i:m, i:n) = Q_b R_b on the host
        const int rows = m - i, cols = n - i;
        std::vector<T> block(qr::hostCount(rows, cols));
        cudalib::getMatrix<T>(rows, cols, block.data(), rows, at(i, i), lda);
        hostGeqrf<T>(rows, cols, block.data(), rows, tauh + i);
        cudalib::setMatrix<T>(rows, cols, at(i, i), lda, block.data(), rows);
        tauMirror.copyBack();
    }
}

#define VEXA_INSTANTIATE_GEQRF(T) template void geqrf<T>(int, int, T*, int, T*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_GEQRF)
#undef VEXA_INSTANTIATE_GEQRF

}  // namespace vexa
