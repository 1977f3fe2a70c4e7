// getri in device and host form, all four precisions (none exported).
#include "blas/BlasEntry.h"
#include "runtime/EntryFrame.h"
#include "solvers/Getri.h"
#include "solvers/LuEntryPoints.h"

namespace vexa {

namespace {

// Wraps the inverse from LU factors for callers with device or host arrays. The host form stages
// the factors and pivots, then runs the device form on the copies and returns its status to the
// host frame. The factors and pivots must come from an earlier factorisation.
template <class T>
vexaStatus deviceGetri(int n, T* a, int lda, int* ipiv) {
    return deviceEntry<T>([&] { getri<T>(n, a, lda, ipiv); });
}

// A read and written (copied back whatever the status), the pivots uploaded only.
template <class T>
vexaStatus hostGetri(int n, T* a, int lda, int* ipiv) {
    return hostEntry<T>([&](Staging& staging) {
        // Runs before staging, so a bad lda is judged by the caller's value and not by dA.ld.
        getriCheckArgs(n, a, lda, ipiv);
        const auto dA = staging.operand(n, n, a, lda, ReadWrite);
        int* const dPiv = staging.vector(n, ipiv, Read);
        return deviceGetri<T>(n, dA.data, dA.ld, dPiv);
    });
}

}  // namespace

// A named function per precision in namespace vexa, since the template it calls is local to this
// source.
#define VEXA_GETRI_STATUS_FRAME(P, T, Public) \
    vexaStatus device##P##getriImpl(int n, T* a, int lda, int* ipiv) { return deviceGetri<T>(n, a, lda, ipiv); }
VEXA_BLAS_PRECISIONS(VEXA_GETRI_STATUS_FRAME)
#undef VEXA_GETRI_STATUS_FRAME

}  // namespace vexa

#define VEXA_GETRI_EXPORTS(P, T, Public)                                              \
    vexaStatus vexaDevice##P##getri(int n, Public* a, int lda, int* ipiv) {           \
        return vexa::device##P##getriImpl(n, vexa::fromPublic(a), lda, ipiv);        \
    }                                                                                 \
    vexaStatus vexa##P##getri(int n, Public* a, int lda, int* ipiv) {                 \
        return vexa::hostGetri<T>(n, vexa::fromPublic(a), lda, ipiv);                \
    }
VEXA_BLAS_PRECISIONS(VEXA_GETRI_EXPORTS)
#undef VEXA_GETRI_EXPORTS
