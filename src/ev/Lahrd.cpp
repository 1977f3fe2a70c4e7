#include "ev/Lahrd.h"

#include "basic/Conjugate.h"
#include "basic/Copy.h"
#include "basic/Set.h"
#include "basic/larfg.h"
#include "blas/Gemv.h"
#include "cudalib/BufferPool.h"
#include "cudalib/DeviceBlas.h"
#include "cudalib/Transfers.h"
#include "ev/EvSupport.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"

#include <algorithm>

namespace vexa {

template <class T>
void lahrd(int N, int K, int NB, T* A, int lda, T* tau, T* Tm, int ldt, T* Y, int ldy) {
    if (N <= 1) return;
    namespace dev = cublasCall;
    auto a = [A, lda](int r, int c) { return ev::at(A, lda, r, c); };
    auto t = [Tm, ldt](int r, int c) { return ev::at(Tm, ldt, r, c); };
    auto y = [Y, ldy](int r, int c) { return ev::at(Y, ldy, r, c); };
    const char tr = blasTrans<T>('C');
    const T one(1), minusOne(-1), zero(0);

    const auto savedElement = cudalib::DeviceScalarPool<T>::acquire();
    const auto work = cudalib::DeviceBufferPool<T>::acquire(NB);
    T* const ei = savedElement.data();
    T* const w = work.data();

    for (int I = 1; I <= NB; ++I) {
        const int below = N - K - I + 1;  // rows K + I .. N
        if (I > 1) {
            // b = A(1:N, I) -= Y * (row K+I-1 of V)^H
            conjugateVector<T>(I - 1, a(K + I - 1, 1), lda);
            dev::gemv('N', N, I - 1, minusOne, Y, ldy, a(K + I - 1, 1), lda, one, a(1, I), 1);
            conjugateVector<T>(I - 1, a(K + I - 1, 1), lda);
            // b := (I - V T^H V^H) b, with w as workspace:
            // w := V1^H b1
            dev::copy(I - 1, a(K + 1, I), 1, w, 1);
            dev::trmv('L', tr, 'U', I - 1, a(K + 1, 1), lda, w, 1);
            // w := w + V2^H b2
            gemv<T>('C', below, I - 1, one, a(K + I, 1), lda, a(K + I, I), 1, one, w, 1);
            // w := T^H w
            dev::trmv('U', tr, 'N', I - 1, Tm, ldt, w, 1);
            // b2 := b2 - V2 w
            dev::gemv('N', below, I - 1, minusOne, a(K + I, 1), lda, w, 1, one, a(K + I, I), 1);
            // b1 := b1 - V1 w
            dev::trmv('L', 'N', 'U', I - 1, a(K + 1, 1), lda, w, 1);
            dev::axpy(I - 1, minusOne, w, 1, a(K + 1, I), 1);
            copySingle<T>(a(K + I - 1, I - 1), ei);
        }
        // reflector I annihilates A(K+I+1:N, I)
        LARFG<T>(below, a(K + I, I), a(std::min(K + I + 1, N), I), 1, tau + (I - 1));
        copySingle<T>(ei, a(K + I, I));
        SetSingle<1, T>(a(K + I, I));
        T tauI;
        cudalib::getVector<T>(1, &tauI, tau + (I - 1));

        // Y(1:N, I) = tau * (A(1:N, I+1:N-K+1) v - Y T(1:I-1, I)), T(1:I-1, I) = V2^H v
        dev::gemv('N', N, below, one, a(1, I + 1), lda, a(K + I, I), 1, zero, y(1, I), 1);
        gemv<T>('C', below, I - 1, one, a(K + I, 1), lda, a(K + I, I), 1, zero, t(1, I), 1);
        dev::gemv('N', N, I - 1, minusOne, Y, ldy, t(1, I), 1, one, y(1, I), 1);
        dev::scal(N, tauI, y(1, I), 1);
        // T(1:I, I) = (-tau T(1:I-1, 1:I-1) T(1:I-1, I); tau)
        dev::scal(I - 1, T(-tauI), t(1, I), 1);
        dev::trmv('U', 'N', 'N', I - 1, Tm, ldt, t(1, I), 1);
        copySingle<T>(t(I, I), tau + (I - 1));
    }
    copySingle<T>(a(K + NB, NB), ei);
}

#define VEXA_INSTANTIATE_LAHRD(T) template void lahrd<T>(int, int, int, T*, int, T*, T*, int, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_LAHRD)
#undef VEXA_INSTANTIATE_LAHRD

}  // namespace vexa
