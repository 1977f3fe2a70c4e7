// getrf in device and host form, all four precisions (S and C exported).
#include "blas/BlasEntry.h"
#include "runtime/EntryFrame.h"
#include "solvers/Getrf.h"
#include "solvers/LuEntryPoints.h"

#include <algorithm>

namespace vexa {

namespace {

// Wraps the LU factorisation for callers with device or host arrays. The device form runs the
// driver inside the device entry frame; the host form stages the arrays on the device and then
// goes through that same device form. Macros stamp out both for each precision.
template <class T>
vexaStatus deviceGetrf(int m, int n, T* a, int lda, int* ipiv) {
    return deviceEntry<T>([&] { getrf<T>(m, n, a, lda, ipiv); });
}

// A read and written, the pivots only written; both copied back whatever the status.
template <class T>
vexaStatus hostGetrf(int m, int n, T* a, int lda, int* ipiv) {
    return hostEntry<T>([&](Staging& staging) {
        // Tested on the caller's own arguments, since the device form is handed only the staged
        // pointers and dA.ld.
        getrfCheckArgs(m, n, a, lda, ipiv);
        const auto dA = staging.operand(m, n, a, lda, ReadWrite);
        // One pivot per eliminated column: a 5 x 3 matrix has 3.
        int* const dPiv = staging.vector(std::min(m, n), ipiv, Write);
        return deviceGetrf<T>(m, n, dA.data, dA.ld, dPiv);
    });
}

}  // namespace

#define VEXA_GETRF_STATUS_FRAME(P, T, Public)                                  \
    vexaStatus device##P##getrfImpl(int m, int n, T* a, int lda, int* ipiv) {  \
        return deviceGetrf<T>(m, n, a, lda, ipiv);                            \
    }
VEXA_BLAS_PRECISIONS(VEXA_GETRF_STATUS_FRAME)
#undef VEXA_GETRF_STATUS_FRAME

}  // namespace vexa

// Expanded outside the namespace, hence the qualified names; fromPublic turns the public element
// pointers into the internal type T.
#define VEXA_GETRF_EXPORTS(P, T, Public)                                                        \
    vexaStatus vexaDevice##P##getrf(int m, int n, Public* a, int lda, int* ipiv) {              \
        return vexa::device##P##getrfImpl(m, n, vexa::fromPublic(a), lda, ipiv);               \
    }                                                                                           \
    vexaStatus vexa##P##getrf(int m, int n, Public* a, int lda, int* ipiv) {                    \
        return vexa::hostGetrf<T>(m, n, vexa::fromPublic(a), lda, ipiv);                        \
    }
VEXA_BLAS_PRECISIONS(VEXA_GETRF_EXPORTS)
#undef VEXA_GETRF_EXPORTS
