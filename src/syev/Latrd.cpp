#include "syev/Latrd.h"

#include "basic/Conjugate.h"
#include "basic/Copy.h"
#include "basic/MakeReal.h"
#include "basic/Scale.h"
#include "basic/Set.h"
#include "basic/larfg.h"
#include "blas/Gemv.h"
#include "blas/Symv.h"
#include "cudalib/BufferPool.h"
#include "cudalib/DeviceBlas.h"
#include "cudalib/Transfers.h"

#include <algorithm>
#include <cstddef>

namespace vexa {

namespace {

// w := tau w; w := w - 1/2 tau (w^H v) v. The scaling reads tau where larfg left it, so
// the host waits once, for the product w^H v; tau then comes to the host from an idle
// stream for the device BLAS's axpy, which takes its scalar by value.
template <class T>
void finishPanelColumn(int m, T* tauOnDevice, T* w, const T* v) {
    Scale<T>(m, tauOnDevice, w, 1, false);
    const T dot = cublasCall::dotc(m, w, 1, v, 1);
    T t;
    cudalib::getVector<T>(1, &t, tauOnDevice);
    const T alpha = T(-0.5) * t * dot;
    cublasCall::axpy(m, alpha, v, 1, w, 1);
}

}  // namespace

template <class T>
void latrd(char uplo, int N, int NB, T* A, int lda, RealOf<T>* e, T* tau, T* W, int ldw) {
    if (N <= 0) return;
    auto eiScalar = cudalib::DeviceScalarPool<T>::acquire();
    T* const EI = eiScalar.data();
    auto a = [A, lda](int r, int c) { return A + std::ptrdiff_t(r - 1) + std::ptrdiff_t(c - 1) * lda; };
    auto w = [W, ldw](int r, int c) { return W + std::ptrdiff_t(r - 1) + std::ptrdiff_t(c - 1) * ldw; };
    const T one(1), zero(0), minusOne(-1);
    const char tr = 'C';

    if (uplo == 'U') {
        for (int i = N; i >= N - NB + 1; --i) {
            const int iw = i - N + NB;
            if (i < N) {
                // A(1:i, i) -= A(1:i, i+1:N) W(i, iw+1:NB)^H + W(1:i, iw+1:NB) A(i, i+1:N)^H
                MakeRealSingle(a(i, i));
                conjugateVector(N - i, w(i, iw + 1), ldw);
                gemv<T>('N', i, N - i, minusOne, a(1, i + 1), lda, w(i, iw + 1), ldw, one, a(1, i), 1);
                conjugateVector(N - i, w(i, iw + 1), ldw);
                conjugateVector(N - i, a(i, i + 1), lda);
                gemv<T>('N', i, N - i, minusOne, w(1, iw + 1), ldw, a(i, i + 1), lda, one, a(1, i), 1);
                conjugateVector(N - i, a(i, i + 1), lda);
                MakeRealSingle(a(i, i));
            }
            if (i > 1) {
                // H(i-1) annihilates A(1:i-2, i)
                copySingle<T>(EI, a(i - 1, i));
                LARFG<T>(i - 1, EI, a(1, i), 1, tau + (i - 2));
                copyComplexToReal(e + (i - 2), EI);
                SetSingle<1, T>(a(i - 1, i));
                // W(1:i-1, iw) = A(1:i-1, 1:i-1) v, corrected by the columns to the right
                symv<T>('U', i - 1, one, A, lda, a(1, i), 1, zero, w(1, iw), 1);
                if (i < N) {
                    gemv<T>(tr, i - 1, N - i, one, w(1, iw + 1), ldw, a(1, i), 1, zero, w(i + 1, iw), 1);
                    gemv<T>('N', i - 1, N - i, minusOne, a(1, i + 1), lda, w(i + 1, iw), 1, one, w(1, iw), 1);
                    gemv<T>(tr, i - 1, N - i, one, a(1, i + 1), lda, a(1, i), 1, zero, w(i + 1, iw), 1);
                    gemv<T>('N', i - 1, N - i, minusOne, w(1, iw + 1), ldw, w(i + 1, iw), 1, one, w(1, iw), 1);
                }
                finishPanelColumn(i - 1, tau + (i - 2), w(1, iw), a(1, i));
            }
        }
        return;
    }

    for (int i = 1; i <= NB; ++i) {
        // A(i:N, i) -= A(i:N, 1:i-1) W(i, 1:i-1)^H + W(i:N, 1:i-1) A(i, 1:i-1)^H
        MakeRealSingle(a(i, i));
        conjugateVector(i - 1, w(i, 1), ldw);
        gemv<T>('N', N - i + 1, i - 1, minusOne, a(i, 1), lda, w(i, 1), ldw, one, a(i, i), 1);
        conjugateVector(i - 1, w(i, 1), ldw);
        conjugateVector(i - 1, a(i, 1), lda);
        gemv<T>('N', N - i + 1, i - 1, minusOne, w(i, 1), ldw, a(i, 1), lda, one, a(i, i), 1);
        conjugateVector(i - 1, a(i, 1), lda);
        MakeRealSingle(a(i, i));
        if (i < N) {
            // H(i) annihilates A(i+2:N, i)
            copySingle<T>(EI, a(i + 1, i));
            LARFG<T>(N - i, EI, a(std::min(i + 2, N), i), 1, tau + (i - 1));
            copyComplexToReal(e + (i - 1), EI);
            SetSingle<1, T>(a(i + 1, i));
            // W(i+1:N, i) = A(i+1:N, i+1:N) v, corrected by the columns to the left
            symv<T>('L', N - i, one, a(i + 1, i + 1), lda, a(i + 1, i), 1, zero, w(i + 1, i), 1);
            gemv<T>(tr, N - i, i - 1, one, w(i + 1, 1), ldw, a(i + 1, i), 1, zero, w(1, i), 1);
            gemv<T>('N', N - i, i - 1, minusOne, a(i + 1, 1), lda, w(1, i), 1, one, w(i + 1, i), 1);
            gemv<T>(tr, N - i, i - 1, one, a(i + 1, 1), lda, a(i + 1, i), 1, zero, w(1, i), 1);
            gemv<T>('N', N - i, i - 1, minusOne, w(i + 1, 1), ldw, w(1, i), 1, one, w(i + 1, i), 1);
            finishPanelColumn(N - i, tau + (i - 1), w(i + 1, i), a(i + 1, i));
        }
    }
}

#define VEXA_INSTANTIATE_LATRD(T) template void latrd<T>(char, int, int, T*, int, RealOf<T>*, T*, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_LATRD)
#undef VEXA_INSTANTIATE_LATRD

}  // namespace vexa
