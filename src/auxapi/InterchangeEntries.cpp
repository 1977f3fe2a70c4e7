// Entry points of laswp (row interchanges) and laswpcol (column interchanges). The pivot
// vector is host memory in both forms.
#include "auxapi/AuxEntry.h"
#include "basic/LASWP.h"

namespace vexa {
namespace aux {

namespace {

template <bool Columns, class T>
vexaStatus interchangeDevice(int n, T* a, int lda, int k1, int k2, const int* ipiv, int incx) {
    return deviceEntry<T>([&] {
        if constexpr (Columns)
            laswpCol<T>(n, a, lda, k1, k2, ipiv, incx);
        else
            laswp<T>(n, a, lda, k1, k2, ipiv, incx);
    });
}

// The interchanges name no extent for the permuted dimension: the rows (columns) they
// touch are staged, the larger of k2 and the largest pivot applied, and must lie within
// lda for rows.
template <bool Columns, class T>
vexaStatus interchangeHost(int n, T* a, int lda, int k1, int k2, const int* ipiv, int incx) {
    return hostEntry<T>([&](Staging& staging) {
        if constexpr (Columns)
            laswpColCheckArgs(n, a, lda, k1, k2, ipiv, incx);
        else
            laswpCheckArgs(n, a, lda, k1, k2, ipiv, incx);
        const int touched = n == 0 ? 0 : laswpExtent(k1, k2, ipiv, incx);
        if (!Columns && touched > 0 && lda < touched) throwArgumentError(-3);
        const auto dA = Columns ? staging.operand(n, touched, a, lda, ReadWrite)
                                : staging.operand(touched, n, a, lda, ReadWrite);
        // With nothing to interchange nothing is staged; the device form's check still
        // wants a matrix, which it does not touch.
        T* const deviceA = n == 0 ? dA.data : nonNullStaging(dA.data);
        return interchangeDevice<Columns, T>(n, deviceA, dA.ld, k1, k2, ipiv, incx);
    });
}

}  // namespace

template <class T>
vexaStatus laswpDevice(int n, T* a, int lda, int k1, int k2, const int* ipiv, int incx) {
    return interchangeDevice<false, T>(n, a, lda, k1, k2, ipiv, incx);
}
template <class T>
vexaStatus laswpHost(int n, T* a, int lda, int k1, int k2, const int* ipiv, int incx) {
    return interchangeHost<false, T>(n, a, lda, k1, k2, ipiv, incx);
}
template <class T>
vexaStatus laswpcolDevice(int n, T* a, int lda, int k1, int k2, const int* ipiv, int incx) {
    return interchangeDevice<true, T>(n, a, lda, k1, k2, ipiv, incx);
}
template <class T>
vexaStatus laswpcolHost(int n, T* a, int lda, int k1, int k2, const int* ipiv, int incx) {
    return interchangeHost<true, T>(n, a, lda, k1, k2, ipiv, incx);
}

}  // namespace aux
}  // namespace vexa

VEXA_AUX_DEFINE(laswp)
VEXA_AUX_DEFINE(laswpcol)
