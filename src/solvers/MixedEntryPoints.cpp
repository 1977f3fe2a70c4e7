// dsgesv, zcgesv, dsposv and zcposv in device and host form. A host form checks the
// caller's values before staging anything, then calls the status frame, whose driver
// checks again; iter is handed on unchanged, so the driver writes the caller's integer.
#include "solvers/MixedEntryPoints.h"

#include "blas/BlasEntry.h"
#include "runtime/EntryFrame.h"
#include "solvers/MixedGesv.h"
#include "solvers/MixedPosv.h"

namespace vexa {

namespace {

// The frame turns what the driver throws into the returned status. The array pointers must be
// device memory here, while iter stays a host pointer.
template <class T>
vexaStatus deviceMixedGesv(int n, int nrhs, T* a, int lda, int* ipiv, T* b, int ldb, T* x, int ldx, int* iter) {
    return deviceEntry<T>([&] { mixedGesv<T>(n, nrhs, a, lda, ipiv, b, ldb, x, ldx, iter); });
}

// A and X read and written, B uploaded only, the pivots only written. With nothing to
// solve nothing is staged: the check has not looked at the pointers then.
template <class T>
vexaStatus hostMixedGesv(int n, int nrhs, T* a, int lda, int* ipiv, T* b, int ldb, T* x, int ldx, int* iter) {
    return hostEntry<T>([&](Staging& staging) {
        // Cleared before the check, so a call refused for its arguments leaves 0 in iter and not a
        // stale count. The null test is needed because the check has not yet looked at iter.
        if (iter != nullptr) *iter = 0;
        // Runs on the caller's own pointers and leading dimensions, so a bad lda is caught before
        // it is used to stage anything. The same check serves the real and the complex solver.
        dsgesvCheckArgs(n, nrhs, a, lda, ipiv, b, ldb, x, ldx, iter);
        // Either size being zero makes all four arrays Absent: with n = 5 and nrhs = 0 even the 5
        // x 5 matrix A is left out.
        const bool empty = n == 0 || nrhs == 0;
        const auto dA = staging.operand(n, n, a, lda, empty ? Absent : ReadWrite);
        int* const dPiv = staging.vector(n, ipiv, empty ? Absent : Write);
        const auto dB = staging.operand(n, nrhs, b, ldb, empty ? Absent : Read);
        const auto dX = staging.operand(n, nrhs, x, ldx, empty ? Absent : ReadWrite);
        // The staged leading dimensions replace lda, ldb and ldx, since they belong to the device
        // pointers beside them. An empty problem also takes this path, so the driver is still
        // called.
        return deviceMixedGesv<T>(n, nrhs, dA.data, dA.ld, dPiv, dB.data, dB.ld, dX.data, dX.ld, iter);
    });
}

// Differs from the gesv frame in its arguments: uplo comes first and there is no pivot array.
template <class T>
vexaStatus deviceMixedPosv(char uplo, int n, int nrhs, T* a, int lda, T* b, int ldb, T* x, int ldx, int* iter) {
    return deviceEntry<T>([&] { mixedPosv<T>(uplo, n, nrhs, a, lda, b, ldb, x, ldx, iter); });
}

// Follows the same order as the gesv host form: clear iter, check, stage, call the device frame.
// uplo is a by-value parameter, so the caller's letter cannot change.
template <class T>
vexaStatus hostMixedPosv(char uplo, int n, int nrhs, T* a, int lda, T* b, int ldb, T* x, int ldx, int* iter) {
    return hostEntry<T>([&](Staging& staging) {
        if (iter != nullptr) *iter = 0;
        dsposvCheckArgs(uplo, n, nrhs, a, lda, b, ldb, x, ldx, iter);
        const bool empty = n == 0 || nrhs == 0;
        // The staged extent is the full n x n square whatever uplo says, so lda and the array must
        // cover both triangles.
        const auto dA = staging.operand(n, n, a, lda, empty ? Absent : ReadWrite);
        const auto dB = staging.operand(n, nrhs, b, ldb, empty ? Absent : Read);
        const auto dX = staging.operand(n, nrhs, x, ldx, empty ? Absent : ReadWrite);
        return deviceMixedPosv<T>(uplo, n, nrhs, dA.data, dA.ld, dB.data, dB.ld, dX.data, dX.ld, iter);
    });
}

}  // namespace

// T is the type of the caller's arrays, double or Complex<double>; no lower precision is named at
// this level. Ds gives deviceDsgesvImpl and deviceDsposvImpl, names distinct from the plain LU
// frame deviceDgesvImpl.
#define VEXA_MIXED_STATUS_FRAMES(P, T)                                                                        \
    vexaStatus device##P##gesvImpl(int n, int nrhs, T* a, int lda, int* ipiv, T* b, int ldb, T* x, int ldx,   \
                                   int* iter) {                                                               \
        return deviceMixedGesv<T>(n, nrhs, a, lda, ipiv, b, ldb, x, ldx, iter);                               \
    }                                                                                                         \
    vexaStatus device##P##posvImpl(char uplo, int n, int nrhs, T* a, int lda, T* b, int ldb, T* x, int ldx,   \
                                   int* iter) {                                                               \
        return deviceMixedPosv<T>(uplo, n, nrhs, a, lda, b, ldb, x, ldx, iter);                               \
    }
VEXA_MIXED_STATUS_FRAMES(Ds, double)
VEXA_MIXED_STATUS_FRAMES(Zc, Complex<double>)
#undef VEXA_MIXED_STATUS_FRAMES

}  // namespace vexa

// Each use defines four functions; for Ds they are vexaDeviceDsgesv, vexaDsgesv, vexaDeviceDsposv
// and vexaDsposv. A device form goes straight to the status frame, a host form through staging
// first. Matrix pointers are converted by fromPublic, while ipiv and iter are plain int on both
// sides. C linkage comes from the header's declarations, so a changed parameter list must be
// changed there too.
#define VEXA_MIXED_FORMS(P, T, Public)                                                                            \
    vexaStatus vexaDevice##P##gesv(int n, int nrhs, Public* a, int lda, int* ipiv, Public* b, int ldb, Public* x,  \
                                   int ldx, int* iter) {                                                          \
        return vexa::device##P##gesvImpl(n, nrhs, vexa::fromPublic(a), lda, ipiv, vexa::fromPublic(b), ldb,       \
                                         vexa::fromPublic(x), ldx, iter);                                         \
    }                                                                                                             \
    vexaStatus vexa##P##gesv(int n, int nrhs, Public* a, int lda, int* ipiv, Public* b, int ldb, Public* x,        \
                             int ldx, int* iter) {                                                                \
        return vexa::hostMixedGesv<T>(n, nrhs, vexa::fromPublic(a), lda, ipiv, vexa::fromPublic(b), ldb,          \
                                      vexa::fromPublic(x), ldx, iter);                                            \
    }                                                                                                             \
    vexaStatus vexaDevice##P##posv(char uplo, int n, int nrhs, Public* a, int lda, Public* b, int ldb, Public* x,  \
                                   int ldx, int* iter) {                                                          \
        return vexa::device##P##posvImpl(uplo, n, nrhs, vexa::fromPublic(a), lda, vexa::fromPublic(b), ldb,       \
                                         vexa::fromPublic(x), ldx, iter);                                         \
    }                                                                                                             \
    vexaStatus vexa##P##posv(char uplo, int n, int nrhs, Public* a, int lda, Public* b, int ldb, Public* x,        \
                             int ldx, int* iter) {                                                                \
        return vexa::hostMixedPosv<T>(uplo, n, nrhs, vexa::fromPublic(a), lda, vexa::fromPublic(b), ldb,          \
                                      vexa::fromPublic(x), ldx, iter);                                            \
    }
// For Ds the public and the internal type are both double; for Zc the public complex struct stands
// in the signatures and vexa::Complex<double> selects the templates.
VEXA_MIXED_FORMS(Ds, double, double)
VEXA_MIXED_FORMS(Zc, vexa::Complex<double>, vexaDoubleComplex)
#undef VEXA_MIXED_FORMS
