// getrs in device and host form, all four precisions (none exported). Only trans "N"
// is implemented: any other letter gives status 6 before the argument check.
#include "blas/BlasEntry.h"
#include "runtime/EntryFrame.h"
#include "runtime/Exceptions.h"
#include "solvers/Getrs.h"
#include "solvers/LuEntryPoints.h"

namespace vexa {

namespace {

void refuseTransposedSolve(char trans) {
    if (trans != 'N' && trans != 'n') throwFeatureNotImplemented();
}

template <class T>
vexaStatus deviceGetrs(char trans, int n, int nrhs, const T* a, int lda, const int* ipiv, T* b, int ldb) {
    return deviceEntry<T>([&] {
        refuseTransposedSolve(trans);
        getrs<T>(trans, n, nrhs, a, lda, ipiv, b, ldb);
    });
}

// A and the pivots uploaded only, B read and written; copied back ipiv, B, A. With
// nothing to solve nothing is staged: the check has not looked at the pointers then.
template <class T>
vexaStatus hostGetrs(char trans, int n, int nrhs, const T* a, int lda, const int* ipiv, T* b, int ldb) {
    return hostEntry<T>([&](Staging& staging) {
        refuseTransposedSolve(trans);
        getrsCheckArgs(trans, n, nrhs, a, lda, ipiv, b, ldb);
        const bool empty = n == 0 || nrhs == 0;
        const auto dA = staging.operand(n, n, a, lda, empty ? Absent : Read);
        const auto dB = staging.operand(n, nrhs, b, ldb, empty ? Absent : ReadWrite);
        const int* const dPiv = staging.vector(n, ipiv, empty ? Absent : Read);
        return deviceGetrs<T>(trans, n, nrhs, dA.data, dA.ld, dPiv, dB.data, dB.ld);
    });
}

}  // namespace

#define VEXA_GETRS_STATUS_FRAME(P, T, Public)                                                                    \
    vexaStatus device##P##getrsImpl(char trans, int n, int nrhs, const T* a, int lda, const int* ipiv, T* b,     \
                                    int ldb) {                                                                   \
        return deviceGetrs<T>(trans, n, nrhs, a, lda, ipiv, b, ldb);                                            \
    }
VEXA_BLAS_PRECISIONS(VEXA_GETRS_STATUS_FRAME)
#undef VEXA_GETRS_STATUS_FRAME

}  // namespace vexa

#define VEXA_GETRS_EXPORTS(P, T, Public)                                                                        \
    vexaStatus vexaDevice##P##getrs(char trans, int n, int nrhs, const Public* a, int lda, const int* ipiv,     \
                                    Public* b, int ldb) {                                                       \
        return vexa::device##P##getrsImpl(trans, n, nrhs, vexa::fromPublic(a), lda, ipiv, vexa::fromPublic(b), \
                                          ldb);                                                                 \
    }                                                                                                           \
    vexaStatus vexa##P##getrs(char trans, int n, int nrhs, const Public* a, int lda, const int* ipiv, Public* b, \
                              int ldb) {                                                                        \
        return vexa::hostGetrs<T>(trans, n, nrhs, vexa::fromPublic(a), lda, ipiv, vexa::fromPublic(b), ldb);    \
    }
VEXA_BLAS_PRECISIONS(VEXA_GETRS_EXPORTS)
#undef VEXA_GETRS_EXPORTS
