// orgbr hands its work to orgqr or orglq. Where gebrd stored the reflectors one column
// right of (for 'Q' with m < k) or one row below (for 'P' with k >= n) the place those
// routines expect, two small kernels shift them back and the first row and column
// become those of the identity.
#include "svd/Orgbr.h"

#include "basic/Set.h"
#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"
#include "qr/Orglq.h"
#include "qr/Orgqr.h"
#include "qr/QrSupport.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"

#include <algorithm>
#include <cstdint>

using cudalib::Map1D;

// ---- Kernels -----------------------------------------------------------------------

// thread t handles row i = t + 2 (1-based): A(i, j) = A(i, j - 1) for j = i - 1 down to 2
template <class T>
void ORGBR_COPY_L_k(const gpusim::Thread& t, int n, T* A, int lda) {
    const std::int64_t i = Map1D::index(t) + 2;
    if (i > n) return;
    for (std::int64_t j = i - 1; j >= 2; --j) A[(i - 1) + (j - 1) * lda] = A[(i - 1) + (j - 2) * lda];
}

// thread t handles column j = t + 2 (1-based): A(i, j) = A(i - 1, j) for i = j - 1 down to 2
template <class T>
void ORGBR_COPY_U_k(const gpusim::Thread& t, int n, T* A, int lda) {
    const std::int64_t j = Map1D::index(t) + 2;
    if (j > n) return;
    T* const column = A + (j - 1) * lda;
    for (std::int64_t i = j - 1; i >= 2; --i) column[i - 1] = column[i - 2];
}

namespace vexa {

template <class T>
void ORGBR_COPY(char uplo, int n, T* A, int lda) {
    if (n < 2) return;
    const Map1D map(n - 1);
    if (uplo == 'L') cudalib::launchOnMap<&ORGBR_COPY_L_k<T>>(map, n, A, lda);
    if (uplo == 'U') cudalib::launchOnMap<&ORGBR_COPY_U_k<T>>(map, n, A, lda);
}

void orgbrCheckArgs(char* vect, int m, int n, int k, const void* A, int lda, const void* tau) {
    *vect = toUpper(*vect);
    const bool q = *vect == 'Q';
    if (!isOneOf(*vect, "PQ")) throwArgumentError(-1);
    if (m < 0) throwArgumentError(-2);
    if (n < 0 || (q && (n > m || n < std::min(m, k))) || (!q && (m > n || m < std::min(n, k))))
        throwArgumentError(-3);
    if (k < 0) throwArgumentError(-4);
    if (lda < std::max(1, m)) throwArgumentError(-6);
    if (m == 0 || n == 0) return;
    if (A == nullptr) throwArgumentError(-5);
    if (tau == nullptr) throwArgumentError(-7);
}

template <class T>
void orgbr(char vect, int m, int n, int k, T* A, int lda, T* tau) {
    orgbrCheckArgs(&vect, m, n, k, A, lda, tau);
    if (m == 0 || n == 0) return;
    auto a = [A, lda](int i, int j) { return qr::at(A, lda, i - 1, j - 1); };
    if (vect == 'Q') {
        if (m >= k) return orgqr<T>(m, n, k, A, lda, tau);
        // Reflectors below the first subdiagonal: shift them one column right and make
        // the first row and column those of the identity.
        SetVector<0, T>(m - 1, a(1, 2), lda);
        ORGBR_COPY<T>('L', m, A, lda);
        SetSingle<1, T>(a(1, 1));
        SetVector<0, T>(m - 1, a(2, 1), 1);
        if (m > 1) orgqr<T>(m - 1, m - 1, m - 1, a(2, 2), lda, tau);
        return;
    }
    if (k < n) return orglq<T>(m, n, k, A, lda, tau);
    // Reflectors right of the first superdiagonal: shift them one row down and make the
    // first row and column those of the identity.
    SetSingle<1, T>(a(1, 1));
    SetVector<0, T>(n - 1, a(2, 1), 1);
    ORGBR_COPY<T>('U', n, A, lda);
    SetVector<0, T>(n - 1, a(1, 2), lda);
    if (n > 1) orglq<T>(n - 1, n - 1, n - 1, a(2, 2), lda, tau);
}

#define VEXA_INSTANTIATE_ORGBR(T)                                    \
    template void orgbr<T>(char, int, int, int, T*, int, T*);        \
    template void ORGBR_COPY<T>(char, int, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_INSTANTIATE_ORGBR)
#undef VEXA_INSTANTIATE_ORGBR

}  // namespace vexa

namespace {

cudalib::KernelList brdKernels() {
    cudalib::KernelList list;
    cudalib::forEachElementType([&list](auto tag) {
        using T = decltype(tag);
        const char* type = cudalib::typeName<T>();
        list.add<&ORGBR_COPY_L_k<T>>("ORGBR_COPY_L_k", {type});
        list.add<&ORGBR_COPY_U_k<T>>("ORGBR_COPY_U_k", {type});
    });
    return list;
}

const cudalib::KernelUnit unit("svd/Orgbr", brdKernels());

}  // namespace
