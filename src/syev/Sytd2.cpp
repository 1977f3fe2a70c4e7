/*
 * Reduces a symmetric or Hermitian device matrix by one reflector per column, walking from the
 * last column back for the upper triangle and from the first column on for the lower. Each step
 * generates the reflector on the device, fetches its factor to the host, and updates the still
 * unreduced block only if that factor is non-zero. The slots of tau that hold no finished factor
 * serve as the work vector w, so a column's own factor is stored only after its rank-2 update.
 */
#include "syev/Sytd2.h"

#include "basic/Copy.h"
#include "basic/MakeReal.h"
#include "basic/Set.h"
#include "basic/larfg.h"
#include "cudalib/BufferPool.h"
#include "cudalib/DeviceBlas.h"
#include "cudalib/Transfers.h"

#include <algorithm>
#include <cstddef>

namespace vexa {

namespace {

// Whether a reflector factor applies anything (a NaN counts as non-zero).
template <class T>
bool isNonZero(const T& x) {
    return !(x == T(0));
}

}  // namespace

template <class T>
void sytd2(char uplo, int n, T* A, int lda, RealOf<T>* d, RealOf<T>* e, T* tau) {
    if (n <= 0) return;
    auto eiScalar = cudalib::DeviceScalarPool<T>::acquire();
    auto tauiScalar = cudalib::DeviceScalarPool<T>::acquire();
    T* const EI = eiScalar.data();
    T* const TAUI = tauiScalar.data();
    // one-based element (r, c) of A and element i of a vector
    auto a = [A, lda](int r, int c) { return A + std::ptrdiff_t(r - 1) + std::ptrdiff_t(c - 1) * lda; };
    const T minusOne(-1), zero(0);
    T taui;

    if (uplo == 'U') {
        // No rank-2 update reaches A(n, n), since the largest covers rows 1 to n-1, so its
        // imaginary part is dropped here.
        MakeRealSingle(a(n, n));
        for (int i = n - 1; i >= 1; --i) {
            // H(i) annihilates A(1:i-1, i+1)
            copySingle<T>(EI, a(i, i + 1));
            LARFG<T>(i, EI, a(1, i + 1), 1, TAUI);
            copyComplexToReal(e + (i - 1), EI);
            cudalib::getVector<T>(1, &taui, TAUI);
            if (isNonZero(taui)) {
                // Storing the leading 1 of v lets the calls below read the column as the whole
                // vector; the real e overwrites it afterwards.
                SetSingle<1, T>(a(i, i + 1));
                // tau(1:i) = taui A v
                cublasCall::symv('U', i, taui, A, lda, a(1, i + 1), 1, zero, tau, 1);
                // w = x - 1/2 taui (x^H v) v
                const T alpha = T(-0.5) * taui * cublasCall::dotc(i, tau, 1, a(1, i + 1), 1);
                cublasCall::axpy(i, alpha, a(1, i + 1), 1, tau, 1);
                // A := A - v w^H - w v^H
                cublasCall::her2('U', i, minusOne, a(1, i + 1), 1, tau, 1, A, lda);
            } else {
                // With no rank-2 update, nothing else would make the next diagonal element real.
                MakeRealSingle(a(i, i));
            }
            copyRealToComplex<T>(a(i, i + 1), e + (i - 1));
            copyComplexToReal(d + i, a(i + 1, i + 1));
            copySingle<T>(tau + (i - 1), TAUI);
        }
        copyComplexToReal(d, a(1, 1));
        return;
    }

    MakeRealSingle(a(1, 1));
    for (int i = 1; i <= n - 1; ++i) {
        // H(i) annihilates A(i+2:n, i)
        copySingle<T>(EI, a(i + 1, i));
        // The minimum keeps the pointer inside the column at the last step: for n = 4 and i = 3 it
        // gives row 4, not 5, and the vector is empty.
        LARFG<T>(n - i, EI, a(std::min(i + 2, n), i), 1, TAUI);
        copyComplexToReal(e + (i - 1), EI);
        cudalib::getVector<T>(1, &taui, TAUI);
        if (isNonZero(taui)) {
            SetSingle<1, T>(a(i + 1, i));
            // tau(i:n-1) = taui A(i+1:n, i+1:n) v
            cublasCall::symv(uplo, n - i, taui, a(i + 1, i + 1), lda, a(i + 1, i), 1, zero, tau + (i - 1), 1);
            const T alpha = T(-0.5) * taui * cublasCall::dotc(n - i, tau + (i - 1), 1, a(i + 1, i), 1);
            cublasCall::axpy(n - i, alpha, a(i + 1, i), 1, tau + (i - 1), 1);
            cublasCall::her2(uplo, n - i, minusOne, a(i + 1, i), 1, tau + (i - 1), 1, a(i + 1, i + 1), lda);
        } else {
            MakeRealSingle(a(i + 1, i + 1));
        }
        copyRealToComplex<T>(a(i + 1, i), e + (i - 1));
        copyComplexToReal(d + (i - 1), a(i, i));
        // Slot i held the first element of w until the update above, so the factor can only go in
        // now.
        copySingle<T>(tau + (i - 1), TAUI);
    }
    copyComplexToReal(d + (n - 1), a(n, n));
}

#define VEXA_INSTANTIATE_SYTD2(T) template void sytd2<T>(char, int, T*, int, RealOf<T>*, RealOf<T>*, T*);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_SYTD2)
#undef VEXA_INSTANTIATE_SYTD2

}  // namespace vexa
