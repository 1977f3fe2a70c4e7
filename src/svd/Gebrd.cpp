// Bidiagonal reduction: panels of nb positions by labrd on the GPU, each followed by
// A22 -= V Y^H and A22 -= X U; after the blocked part the diagonal and off-diagonal go
// back over the unit elements the panels left, and the trailing block is reduced by
// the host's unblocked routine.
#include "svd/Gebrd.h"

#include "basic/Copy.h"
#include "blas/Gemm.h"
#include "cudalib/BufferPool.h"
#include "cudalib/Transfers.h"
#include "hostlapack/HostLapack.h"
#include "qr/QrSupport.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "svd/Labrd.h"

#include <algorithm>
#include <vector>

namespace vexa {

void gebrdCheckArgs(int m, int n, const void* A, int lda, const void* d, const void* e, const void* tauq,
                    const void* taup) {
    const int mn = std::min(m, n);
    if (m < 0) throwArgumentError(-1);
    if (n < 0) throwArgumentError(-2);
    if (A == nullptr && mn > 0) throwArgumentError(-3);
    if (lda < std::max(1, m)) throwArgumentError(-4);
    if (d == nullptr && mn > 0) throwArgumentError(-5);
    if (e == nullptr && mn >= 2) throwArgumentError(-6);
    if (tauq == nullptr && mn > 0) throwArgumentError(-7);
    if (taup == nullptr && mn > 0) throwArgumentError(-8);
}

template <class T>
void gebrd(int m, int n, T* A, int lda, RealOf<T>* d, RealOf<T>* e, T* tauq, T* taup) {
    using R = RealOf<T>;
    gebrdCheckArgs(m, n, A, lda, d, e, tauq, taup);
    const int mn = std::min(m, n);
    if (mn == 0) return;
    const char trans = blasTrans<T>('C');
    const int nb = gebrdBlockSize<T>();
    auto a = [A, lda](int i, int j) { return qr::at(A, lda, i - 1, j - 1); };

    // The host reduces the last r positions, 1 <= r <= nb; the GPU the nx before them.
    int r = mn % nb;
    if (r == 0) r = nb;
    const int nx = mn - r;

    auto X = cudalib::DeviceBufferPool<T>::acquire(qr::workCount(nb, m));
    auto Y = cudalib::DeviceBufferPool<T>::acquire(qr::workCount(nb, n));
    const T one(1), minusOne(-1);
    for (int i = 1; i <= nx; i += nb) {
        // the first nb rows and columns of A(i:m, i:n), and the X, Y of their update
        labrd<T>(m - i + 1, n - i + 1, nb, a(i, i), lda, d + (i - 1), e + (i - 1), tauq + (i - 1), taup + (i - 1),
                 X.data(), m, Y.data(), n);
        const int rows = m - i - nb + 1, cols = n - i - nb + 1;
        // A(i+nb:m, i+nb:n) -= V Y^H
        gemm<T>('N', trans, rows, cols, nb, minusOne, a(i + nb, i), lda, Y.data() + nb, n, one, a(i + nb, i + nb),
                lda);
        // A(i+nb:m, i+nb:n) -= X U
        gemm<T>('N', 'N', rows, cols, nb, minusOne, X.data() + nb, m, a(i, i + nb), lda, one, a(i + nb, i + nb),
                lda);
    }
    // B over the unit elements of the GPU part: d(j) to A(j, j), e(j) to A(j, j+1) or A(j+1, j)
    copyVectorRealToComplex<T>(nx, a(1, 1), lda + 1, d, 1);
    copyVectorRealToComplex<T>(nx, m >= n ? a(1, 2) : a(2, 1), lda + 1, e, 1);

    // The trailing block A(nx+1:m, nx+1:n) on the host
    // The host BLAS's complex gemv kernels can read past the end of their operands (up
    // to a column of the block), so the host arrays keep room behind their contents.
    constexpr std::size_t slack = 32;
    const int rows = m - nx, cols = n - nx, k = std::min(rows, cols);
    std::vector<T> block(qr::hostCount(rows, cols + 1) + slack), tq(k + slack), tp(k + slack);
    std::vector<R> dh(k + slack), eh(k + slack);
    cudalib::getMatrix<T>(rows, cols, block.data(), rows, a(nx + 1, nx + 1), lda);
    hostGebd2<T>(rows, cols, block.data(), rows, dh.data(), eh.data(), tq.data(), tp.data());
    cudalib::setMatrix<T>(rows, cols, a(nx + 1, nx + 1), lda, block.data(), rows);
    cudalib::setVector<R>(k, d + nx, dh.data());
    if (k > 1) cudalib::setVector<R>(k - 1, e + nx, eh.data());
    cudalib::setVector<T>(k, tauq + nx, tq.data());
    cudalib::setVector<T>(k, taup + nx, tp.data());
}

#define VEXA_INSTANTIATE_GEBRD(T) template void gebrd<T>(int, int, T*, int, RealOf<T>*, RealOf<T>*, T*, T*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_GEBRD)
#undef VEXA_INSTANTIATE_GEBRD

}  // namespace vexa
