/*
 * Reduces a device matrix to Hessenberg form block by block, then finishes the remaining columns
 * on the host. Each pass factors a panel into V, T and Y, and uses Y for the update from the right
 * and V with T for the update from the left. The right update must come first, because Y was
 * formed from the matrix as it stood before the block. The host routine takes over at the first
 * column the loop left and writes its columns and factors back.
 */
#include "ev/Gehrd.h"

#include "basic/Copy.h"
#include "basic/Set.h"
#include "blas/Gemm.h"
#include "cudalib/BufferPool.h"
#include "cudalib/Transfers.h"
#include "ev/EvSupport.h"
#include "ev/Lahrd.h"
#include "hostlapack/HostLapack.h"
#include "qr/Larfb.h"
#include "qr/QrSupport.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"

#include <algorithm>
#include <vector>

namespace vexa {

void gehrdCheckArgs(int n, int ilo, int ihi, const void* A, int lda, const void* tau) {
    if (n < 0) throwArgumentError(-1);
    if (ilo < 1 || ilo > std::max(1, n)) throwArgumentError(-2);
    if (ihi > n || (n >= 1 && ihi < 1) || (n == 0 && ihi < 0)) throwArgumentError(-3);
    if (lda < n) throwArgumentError(-5);
    // An empty matrix needs no pointers, so the null checks come after this return. For n = 1 tau
    // has no elements and may be null.
    if (n == 0) return;
    if (A == nullptr) throwArgumentError(-4);
    if (tau == nullptr && n != 1) throwArgumentError(-6);
}

template <class T>
void gehrd(int n, int ilo, int ihi, T* A, int lda, T* tau) {
    gehrdCheckArgs(n, ilo, ihi, A, lda, tau);
    // Columns outside ilo..ihi - 1 get no reflector; their factors have to read as zero, which
    // makes H(j) the identity.
    SetVector<0, T>(n - 1, tau, 1);
    const int nh = ihi - ilo + 1;
    // This also covers ilo > ihi, where nh is zero or negative.
    if (nh <= 1) return;
    const int nb = gehrdBlockSize<T>();
    auto a = [A, lda](int r, int c) { return ev::at(A, lda, r, c); };

    int i = ilo;
    if (nh >= nb) {
        const auto dT = cudalib::DeviceBufferPool<T>::acquire(qr::workCount(nb, nb));
        const auto dY = cudalib::DeviceBufferPool<T>::acquire(qr::workCount(n, nb));
        const auto saved = cudalib::DeviceScalarPool<T>::acquire();
        const char tr = blasTrans<T>('C');
        // The bound leaves between 1 and nb columns for the host. With ilo = 1, ihi = 100 and a
        // block of 32, panels start at 1, 33 and 65, and columns 97..99 remain.
        for (; i <= ihi - nb - 1; i += nb) {
            const int ib = std::min(nb, ihi - i);
            // panel A(1:ihi, i:i+ib-1): V, T and Y = A V T
            lahrd<T>(ihi, i, ib, a(1, i), lda, tau + (i - 1), dT.data(), nb, dY.data(), n);
            // A(1:ihi, i+ib:ihi) -= Y V^H, with V's last unit element in place
            copySingle<T>(saved.data(), a(i + ib, i + ib - 1));
            // This position holds a subdiagonal element of H, but gemm reads V as a plain matrix
            // and needs the 1 there. The element is put back right after the product.
            SetSingle<1, T>(a(i + ib, i + ib - 1));
            // Column c of A pairs with row c of V, so V is read from row i + ib down. Columns
            // beyond ihi are not touched from the right, while the left update below runs to
            // column n.
            gemm<T>('N', tr, ihi, ihi - i - ib + 1, ib, T(-1), dY.data(), n, a(i + ib, i), lda, T(1), a(1, i + ib),
                    lda);
            copySingle<T>(a(i + ib, i + ib - 1), saved.data());
            // A(i+1:ihi, i+ib:n) = (I - V T V^H)^H A(i+1:ihi, i+ib:n)
            LARFB<T>('L', 'C', 'F', 'C', ihi - i, n - i - ib + 1, ib, a(i + 1, i), lda, dT.data(), nb,
                     a(i + 1, i + ib), lda);
        }
    }
    gehd2Host<T>(n, i, ihi, A, lda, tau);
}

template <class T>
void gehd2Host(int n, int i0, int ihi, T* A, int lda, T* tau) {
    const int cols = n - i0 + 1;
    // All n rows are copied because the updates from the right start at row 1.
    std::vector<T> B(qr::hostCount(n, cols));
    std::vector<T> tauh(qr::hostCount(n - i0, 1));
    std::vector<T> work(qr::hostCount(n, 1));
    // b(r, c) is the host copy of A(r, c), c >= i0
    auto b = [&B, n, i0](int r, int c) { return ev::at(B.data(), n, r, c - i0 + 1); };
    cudalib::getMatrix<T>(n, cols, B.data(), n, ev::at(A, lda, 1, i0), lda);
    // The whole tail of tau is fetched, so that entries from ihi on, which the loop does not set,
    // go back unchanged.
    cudalib::getVector<T>(n - i0, tauh.data(), tau + (i0 - 1));

    for (int j = i0; j < ihi; ++j) {
        // tauh[0] belongs to column i0, that is to tau[i0 - 1].
        T& tauj = tauh[j - i0];
        // H(j) annihilates A(j+2:ihi, j)
        hostLarfg<T>(ihi - j, b(j + 1, j), b(std::min(j + 2, n), j), 1, &tauj);
        // After hostLarfg this is the subdiagonal element of H. It gives way to the explicit 1 of
        // the reflector vector while hostLarf reads that vector, and is restored at the end of the
        // step.
        const T alpha = *b(j + 1, j);
        *b(j + 1, j) = T(1);
        // A(1:ihi, j+1:ihi) = A(1:ihi, j+1:ihi) H(j)
        hostLarf<T>('R', ihi, ihi - j, b(j + 1, j), 1, tauj, b(1, j + 1), n, work.data());
        // A(j+1:ihi, j+1:n) = H(j)^H A(j+1:ihi, j+1:n)
        hostLarf<T>('L', ihi - j, n - j, b(j + 1, j), 1, conj(tauj), b(j + 1, j + 1), n, work.data());
        *b(j + 1, j) = alpha;
    }

    cudalib::setMatrix<T>(n, cols, ev::at(A, lda, 1, i0), lda, B.data(), n);
    cudalib::setVector<T>(n - i0, tau + (i0 - 1), tauh.data());
}

#define VEXA_INSTANTIATE_GEHRD(T)                                   \
    template void gehrd<T>(int, int, int, T*, int, T*);             \
    template void gehd2Host<T>(int, int, int, T*, int, T*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_GEHRD)
#undef VEXA_INSTANTIATE_GEHRD

}  // namespace vexa
