#include "syev/OrgtrBand.h"

#include "basic/LASET.h"
#include "cudalib/DeviceBlas.h"
#include "qr/Orgql.h"
#include "qr/Orgqr.h"
#include "qr/Ormql.h"
#include "qr/Ormqr.h"
#include "qr/QrSupport.h"
#include "runtime/Types.h"

namespace vexa {

namespace {

// Lower layout: reflector j moves from column j to column j + kd, so that the trailing
// block holds them below its diagonal; the first kd columns become identity columns and
// rows 0 .. kd-1 of the others zero.
template <class T>
void shiftLowerReflectors(int n, int kd, T* A, int lda) {
    for (int c = n - 2; c >= kd; --c)
        cublasCall::copy(n - 1 - c, qr::at(A, lda, c + 1, c - kd), 1, qr::at(A, lda, c + 1, c), 1);
    laset<T>('A', n, kd, T(0), T(1), A, lda);
    laset<T>('A', kd, n - kd, T(0), T(0), qr::at(A, lda, 0, kd), lda);
}

// Upper layout, the mirror image: reflector c + kd moves to column c, so that the
// leading block holds them above its diagonal as a QL factorisation leaves them; rows
// n-kd .. n-1 of the first n - kd columns and rows 0 .. n-kd-1 of the last kd columns
// become zero, and the trailing kd x kd block the identity.
template <class T>
void shiftUpperReflectors(int n, int kd, T* A, int lda) {
    for (int c = 1; c <= n - kd - 1; ++c) cublasCall::copy(c, qr::at(A, lda, 0, c + kd), 1, qr::at(A, lda, 0, c), 1);
    laset<T>('A', kd, n - kd, T(0), T(0), qr::at(A, lda, n - kd, 0), lda);
    laset<T>('A', n - kd, kd, T(0), T(0), qr::at(A, lda, 0, n - kd), lda);
    laset<T>('A', kd, kd, T(0), T(1), qr::at(A, lda, n - kd, n - kd), lda);
}

}  // namespace

// The upper layout hands the QL drivers the factors from tau(0), as xORGTR does: tau
// holds n - kd factors, so none lies beyond them.
template <class T>
void orgtrBand(char uplo, int n, int kd, T* A, int lda, const T* tau) {
    if (n <= kd + 1) {
        laset<T>('A', n, n, T(0), T(1), A, lda);
        return;
    }
    T* const factors = const_cast<T*>(tau);
    if (uplo == 'U') {
        shiftUpperReflectors(n, kd, A, lda);
        orgql<T>(n - kd, n - kd, n - kd, A, lda, factors);
        return;
    }
    shiftLowerReflectors(n, kd, A, lda);
    // the trailing block := Q2' from all n - kd factors (the last one is zero)
    orgqr<T>(n - kd, n - kd, n - kd, qr::at(A, lda, kd, kd), lda, factors);
}

template <class T>
void ormtrBand(char side, char uplo, char trans, int n, int kd, T* A, int lda, const T* tau, T* C, int ldc) {
    if (n <= kd + 1) {
        laset<T>('A', n, n, T(0), T(1), A, lda);
        return;
    }
    const int k = n - kd;
    if (uplo == 'U') {
        shiftUpperReflectors(n, kd, A, lda);
        if (side == 'L')
            ormql<T>('L', trans, k, n, k, A, lda, tau, C, ldc);
        else
            ormql<T>('R', trans, n, k, k, A, lda, tau, C, ldc);
        return;
    }
    shiftLowerReflectors(n, kd, A, lda);
    if (side == 'L')
        ormqr<T>('L', trans, k, n, k, qr::at(A, lda, kd, kd), lda, tau, qr::at(C, ldc, kd, 0), ldc);
    else
        ormqr<T>('R', trans, n, k, k, qr::at(A, lda, kd, kd), lda, tau, qr::at(C, ldc, 0, kd), ldc);
}

#define VEXA_INSTANTIATE_ORGTR_BAND(T)                                                  \
    template void orgtrBand<T>(char, int, int, T*, int, const T*);                       \
    template void ormtrBand<T>(char, char, char, int, int, T*, int, const T*, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_ORGTR_BAND)
#undef VEXA_INSTANTIATE_ORGTR_BAND

}  // namespace vexa
