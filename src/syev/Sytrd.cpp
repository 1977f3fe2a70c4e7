#include "syev/Sytrd.h"

#include "basic/ArgumentChecks.h"
#include "basic/Copy.h"
#include "blas/Syr2k.h"
#include "cudalib/BufferPool.h"
#include "qr/QrSupport.h"
#include "syev/Latrd.h"
#include "syev/Sytd2.h"

#include <cstddef>

namespace vexa {

namespace {

constexpr int kPanel = 32;  // panel width and crossover to the unblocked reduction

// After a panel: its off-diagonal elements, starting at `off` (the diagonal's neighbour
// in the panel's first column), become the real e, and its diagonal, starting at `diag`,
// goes to d. Both run along the diagonal (step lda + 1) in one launch each.
template <class T>
void writeBackPanel(T* off, const T* diag, int lda, RealOf<T>* d, const RealOf<T>* e) {
    copyVectorRealToComplex<T>(kPanel, off, lda + 1, e, 1);
    copyVectorComplexToReal<T>(kPanel, d, 1, diag, lda + 1);
}

}  // namespace

void sytrdCheckArgs(char& uplo, int n, const void* A, int lda, const void* d, const void* e, const void* tau) {
    checkLetter(uplo, "UL", 1);
    checkNotNegative(n, 2);
    if (n > 0) checkNotNull(A, 3);
    checkLeadingDimension(lda, n, 4);
    if (n > 0) checkNotNull(d, 5);
    if (n >= 2) checkNotNull(e, 6);
    if (n >= 2) checkNotNull(tau, 7);
}

template <class T>
void sytrd(char uplo, int n, T* A, int lda, RealOf<T>* d, RealOf<T>* e, T* tau) {
    sytrdCheckArgs(uplo, n, A, lda, d, e, tau);
    if (n == 0) return;
    auto work = cudalib::DeviceBufferPool<T>::acquire(qr::workCount(n, kPanel));
    T* const W = work.data();
    auto a = [A, lda](int r, int c) { return A + std::ptrdiff_t(r - 1) + std::ptrdiff_t(c - 1) * lda; };
    const T one(1), minusOne(-1);

    if (uplo == 'U') {
        const int kk = 1 + (n - 1) % kPanel;
        for (int i = n - kPanel + 1; i > kk; i -= kPanel) {
            // columns i:i+31 of the leading (i+31) x (i+31) block
            latrd<T>('U', i + kPanel - 1, kPanel, A, lda, e, tau, W, n);
            // A(1:i-1, 1:i-1) -= V W^H + W V^H
            syr2k<T>('U', 'N', i - 1, kPanel, minusOne, a(1, i), lda, W, n, one, A, lda);
            writeBackPanel<T>(a(i - 1, i), a(i, i), lda, d + (i - 1), e + (i - 2));
        }
        sytd2<T>('U', kk, A, lda, d, e, tau);
        return;
    }

    int i = 1;
    for (; i <= n - kPanel; i += kPanel) {
        latrd<T>('L', n - i + 1, kPanel, a(i, i), lda, e + (i - 1), tau + (i - 1), W, n);
        // A(i+32:n, i+32:n) -= V W^H + W V^H
        syr2k<T>('L', 'N', n - i - kPanel + 1, kPanel, minusOne, a(i + kPanel, i), lda, W + kPanel, n, one,
                 a(i + kPanel, i + kPanel), lda);
        writeBackPanel<T>(a(i + 1, i), a(i, i), lda, d + (i - 1), e + (i - 1));
    }
    sytd2<T>('L', n - i + 1, a(i, i), lda, d + (i - 1), e + (i - 1), tau + (i - 1));
}

#define VEXA_INSTANTIATE_SYTRD(T) template void sytrd<T>(char, int, T*, int, RealOf<T>*, RealOf<T>*, T*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_SYTRD)
#undef VEXA_INSTANTIATE_SYTRD

}  // namespace vexa
