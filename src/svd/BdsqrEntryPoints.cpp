// bdsqr in device and host form, all four precisions; none exported.
#include "blas/BlasEntry.h"
#include "runtime/EntryFrame.h"
#include "svd/Bdsqr.h"
#include "svd/SvdEntryPoints.h"

#include <algorithm>

namespace vexa {

namespace {

// bdsqr returns nothing and reports failures by throwing; running it inside deviceEntry is what
// gives the caller a status instead.
template <class T>
vexaStatus deviceBdsqr(char uplo, int n, int ncvt, int nru, int ncc, RealOf<T>* d, RealOf<T>* e, T* vt, int ldvt,
                       T* u, int ldu, T* c, int ldc) {
    return deviceEntry<T>([&] { bdsqr<T>(uplo, n, ncvt, nru, ncc, d, e, vt, ldvt, u, ldu, c, ldc); });
}

// d and e read and written (e only when it holds an element: n = 1 accepts a null e);
// VT and U with the full height of their leading dimensions when they take part.
template <class T>
vexaStatus hostBdsqr(char uplo, int n, int ncvt, int nru, int ncc, RealOf<T>* d, RealOf<T>* e, T* vt, int ldvt,
                     T* u, int ldu, T* c, int ldc) {
    return hostEntry<T>([&](Staging& staging) {
        // Runs on the caller's own pointers before any of them is staged. It also upper-cases uplo
        // in place, and the captured letter is the one passed on below.
        bdsqrCheckArgs(&uplo, n, ncvt, nru, ncc, d, e, vt, ldvt, u, ldu, c, ldc);
        // From here on n >= 1, so the length n - 1 of e cannot be negative.
        if (n == 0) return vexaNoError;
        RealOf<T>* const dD = staging.vector(n, d, ReadWrite);
        RealOf<T>* const dE = staging.vector(n - 1, e, n > 1 ? ReadWrite : Absent);
        // The staged height is ldvt, not n: n = 3, ncvt = 2, ldvt = 5 stages 5 x 2 elements,
        // including the two rows below the matrix. The check above has ensured ldvt >= n whenever
        // ncvt > 0.
        const auto dVT = staging.matrix(ldvt, ncvt, vt, ldvt, ncvt > 0 ? ReadWrite : Absent);
        const auto dU = staging.matrix(ldu, n, u, ldu, nru > 0 ? ReadWrite : Absent);
        // C is replaced by a null pointer with leading dimension 1: the check has already refused
        // ncc > 0, and 1 is the smallest ldc that the repeated check inside bdsqr accepts.
        return deviceBdsqr<T>(uplo, n, ncvt, nru, ncc, dD, dE, dVT.data, dVT.ld, dU.data, dU.ld, nullptr, 1);
    });
}

}  // namespace

// P is pasted into the function name, so P = S defines deviceSbdsqrImpl. The expansion has to stay
// inside namespace vexa, because RealOf and deviceBdsqr are written unqualified.
#define VEXA_BDSQR_STATUS_FRAME(P, T, Public)                                                                     \
    vexaStatus device##P##bdsqrImpl(char uplo, int n, int ncvt, int nru, int ncc, RealOf<T>* d, RealOf<T>* e,    \
                                    T* vt, int ldvt, T* u, int ldu, T* c, int ldc) {                             \
        return deviceBdsqr<T>(uplo, n, ncvt, nru, ncc, d, e, vt, ldvt, u, ldu, c, ldc);                           \
    }
VEXA_BLAS_PRECISIONS(VEXA_BDSQR_STATUS_FRAME)
#undef VEXA_BDSQR_STATUS_FRAME

}  // namespace vexa

// Expanded at global scope, hence the vexa:: prefixes. The device form goes through the Impl
// function of the same precision, the host form straight to hostBdsqr. Vector and matrix pointers
// pass through fromPublic, while d and e are real in every precision and need no conversion.
#define VEXA_BDSQR_FORMS(P, T, Public)                                                                             \
    vexaStatus vexaDevice##P##bdsqr(char uplo, int n, int ncvt, int nru, int ncc, vexa::RealOf<T>* d,             \
                                    vexa::RealOf<T>* e, Public* vt, int ldvt, Public* u, int ldu, Public* c,      \
                                    int ldc) {                                                                    \
        return vexa::device##P##bdsqrImpl(uplo, n, ncvt, nru, ncc, d, e, vexa::fromPublic(vt), ldvt,              \
                                          vexa::fromPublic(u), ldu, vexa::fromPublic(c), ldc);                    \
    }                                                                                                             \
    vexaStatus vexa##P##bdsqr(char uplo, int n, int ncvt, int nru, int ncc, vexa::RealOf<T>* d,                   \
                              vexa::RealOf<T>* e, Public* vt, int ldvt, Public* u, int ldu, Public* c, int ldc) { \
        return vexa::hostBdsqr<T>(uplo, n, ncvt, nru, ncc, d, e, vexa::fromPublic(vt), ldvt, vexa::fromPublic(u), \
                                  ldu, vexa::fromPublic(c), ldc);                                                 \
    }
VEXA_BLAS_PRECISIONS(VEXA_BDSQR_FORMS)
#undef VEXA_BDSQR_FORMS
