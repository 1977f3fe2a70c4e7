// gesv in device and host form, all four precisions (S and C exported).
#include "blas/BlasEntry.h"
#include "runtime/EntryFrame.h"
#include "solvers/Gesv.h"
#include "solvers/LuEntryPoints.h"

namespace vexa {

namespace {

template <class T>
vexaStatus deviceGesv(int n, int nrhs, T* a, int lda, int* ipiv, T* b, int ldb) {
    return deviceEntry<T>([&] { gesv<T>(n, nrhs, a, lda, ipiv, b, ldb); });
}

// A and B read and written, the pivots only written; copied back ipiv, B, A whatever
// the status. With nrhs = 0 and n > 0, B has no device copy but must reach the driver's
// check as a pointer that is not null.
template <class T>
vexaStatus hostGesv(int n, int nrhs, T* a, int lda, int* ipiv, T* b, int ldb) {
    return hostEntry<T>([&](Staging& staging) {
        gesvCheckArgs(n, nrhs, a, lda, ipiv, b, ldb);
        const auto dA = staging.operand(n, n, a, lda, ReadWrite);
        const auto dB = staging.operand(n, nrhs, b, ldb, ReadWrite);
        int* const dPiv = staging.vector(n, ipiv, Write);
        T* const dBData = n > 0 ? nonNullStaging(dB.data) : dB.data;
        return deviceGesv<T>(n, nrhs, dA.data, dA.ld, dPiv, dBData, dB.ld);
    });
}

}  // namespace

#define VEXA_GESV_STATUS_FRAME(P, T, Public)                                                 \
    vexaStatus device##P##gesvImpl(int n, int nrhs, T* a, int lda, int* ipiv, T* b, int ldb) { \
        return deviceGesv<T>(n, nrhs, a, lda, ipiv, b, ldb);                                  \
    }
VEXA_BLAS_PRECISIONS(VEXA_GESV_STATUS_FRAME)
#undef VEXA_GESV_STATUS_FRAME

}  // namespace vexa

#define VEXA_GESV_EXPORTS(P, T, Public)                                                                          \
    vexaStatus vexaDevice##P##gesv(int n, int nrhs, Public* a, int lda, int* ipiv, Public* b, int ldb) {         \
        return vexa::device##P##gesvImpl(n, nrhs, vexa::fromPublic(a), lda, ipiv, vexa::fromPublic(b), ldb);    \
    }                                                                                                            \
    vexaStatus vexa##P##gesv(int n, int nrhs, Public* a, int lda, int* ipiv, Public* b, int ldb) {               \
        return vexa::hostGesv<T>(n, nrhs, vexa::fromPublic(a), lda, ipiv, vexa::fromPublic(b), ldb);             \
    }
VEXA_BLAS_PRECISIONS(VEXA_GESV_EXPORTS)
#undef VEXA_GESV_EXPORTS
